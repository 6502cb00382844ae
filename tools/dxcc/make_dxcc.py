#!/usr/bin/env python3
"""Builds data/Dxcc.dta and data/DxccCall.dta from the country file cty.csv
(AD1C country files, Debian package hamradio-files, MIT licence).

Usage: make_dxcc.py [cty.csv] [Dxcc.dta]
DxccCall.dta (whole callsigns, same fields) is written beside Dxcc.dta.

cty.csv columns: primary prefix, name, DXCC entity, continent, CQ zone,
ITU zone, latitude, longitude (west positive), UTC offset, then the prefix
list: blank separated, ended by ";", whole callsigns written "=CALL",
overrides after a prefix as (CQ) [ITU] <lat/lon> {continent} ~offset~.

Dxcc.dta lines: prefix|name|ITU|CQ|lat|lon|continent|ADIF, Windows-1252,
CR LF, sorted the way the list editor sorts them when it saves.
"""
import csv
import io
import os
import re
import sys
import tempfile

DEFAULT_SOURCE = "/usr/share/hamradio-files/cty.csv"
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_TARGET = os.path.join(HERE, "..", "..", "data", "Dxcc.dta")

CONTINENTS = {"AF", "AN", "AS", "EU", "NA", "OC", "SA"}
MAX_PREFIX = 5          # longer prefixes can never be reached by resolution
SLASHED_ZERO = "\u00d8"

# Entities the country file splits for the WAE award ("*" labels) belong,
# for the DXCC, to the entity of the same code; names that only make sense
# in that split are given their DXCC form.
DXCC_NAMES = {390: "Turkey"}

TOKEN = re.compile(
    r"^(?P<pfx>[A-Z0-9/]+)"
    r"(?P<ovr>(?:\(\d+\)|\[\d+\]|<-?\d+(?:\.\d+)?/-?\d+(?:\.\d+)?>|\{[A-Z]{2}\}|~-?\d+(?:\.\d+)?~)*)$")
OVERRIDE = re.compile(
    r"\((?P<cq>\d+)\)|\[(?P<itu>\d+)\]|<(?P<lat>-?[\d.]+)/(?P<lon>-?[\d.]+)>"
    r"|\{(?P<cont>[A-Z]{2})\}|~(?P<tz>-?[\d.]+)~")


class FormatError(Exception):
    pass


def fail(msg):
    sys.stderr.write("make_dxcc: " + msg + "\n")
    sys.exit(1)


def short_name(name):
    # Same rule as the migration tool's name normalisation.
    if "Islands" in name:
        return re.sub("islands", "Isl.", name, flags=re.IGNORECASE)
    if "Island" in name:
        return re.sub("island", "Isl.", name, flags=re.IGNORECASE)
    return name


def degrees(value, pos, neg):
    v = round(abs(value))
    return "%d%s" % (v, neg if value < 0 and v != 0 else pos)


def zone(text, top, what, line):
    if not text.isdigit() or not 1 <= int(text) <= top:
        raise FormatError("line %d: %s zone %r out of range" % (line, what, text))
    return "%02d" % int(text)


def parse(rows):
    """Returns the entities: dict(label, name, code, cont, cq, itu, lat, lon, prefixes)."""
    entities = []
    for n, row in enumerate(rows, 1):
        if not row:
            continue
        if len(row) != 10:
            raise FormatError("line %d: %d columns instead of 10" % (n, len(row)))
        label, name, code, cont, cq, itu, lat, lon, _tz, plist = row
        if not code.isdigit():
            raise FormatError("line %d: entity code %r is not a number" % (n, code))
        if cont not in CONTINENTS:
            raise FormatError("line %d: unknown continent %r" % (n, cont))
        try:
            lat_v, lon_v = float(lat), float(lon)
        except ValueError:
            raise FormatError("line %d: bad position %r %r" % (n, lat, lon))
        if not plist.endswith(";"):
            raise FormatError("line %d: prefix list does not end with ';'" % n)
        ent = {
            "label": label, "name": name, "code": int(code), "cont": cont,
            "cq": zone(cq, 40, "CQ", n), "itu": zone(itu, 90, "ITU", n),
            "lat": lat_v, "lon": -lon_v,  # east positive from here on
            "prefixes": [],
        }
        for tok in plist[:-1].split():
            exact = tok.startswith("=")
            if exact:
                tok = tok[1:]     # one callsign, not a prefix
            m = TOKEN.match(tok)
            if not m:
                raise FormatError("line %d: unreadable prefix %r" % (n, tok))
            if exact and re.fullmatch(r"VER\d{8}", m.group("pfx")):
                continue          # the file's date
            p = {"pfx": m.group("pfx"), "exact": exact}
            for o in OVERRIDE.finditer(m.group("ovr")):
                if o.group("cq"):
                    p["cq"] = zone(o.group("cq"), 40, "CQ", n)
                elif o.group("itu"):
                    p["itu"] = zone(o.group("itu"), 90, "ITU", n)
                elif o.group("lat"):
                    p["lat"] = float(o.group("lat"))
                    p["lon"] = -float(o.group("lon"))
                elif o.group("cont"):
                    if o.group("cont") not in CONTINENTS:
                        raise FormatError("line %d: unknown continent in %r" % (n, tok))
                    p["cont"] = o.group("cont")
            ent["prefixes"].append(p)
        entities.append(ent)
    if len(entities) < 300:
        raise FormatError("only %d entities, the file looks truncated" % len(entities))
    return entities


def build(entities):
    """Returns (prefix records, whole-callsign records)."""
    by_code = {}
    for e in entities:
        if not e["label"].startswith("*"):
            by_code.setdefault(e["code"], e)
    records = {}
    calls = {}
    for e in entities:
        wae = e["label"].startswith("*")
        if wae:
            parent = by_code.get(e["code"])
            if parent is None:
                raise FormatError("%s: no DXCC entity with code %d" % (e["label"], e["code"]))
            name = parent["name"]
        else:
            name = e["name"]
        name = short_name(DXCC_NAMES.get(e["code"], name))
        exact = [p for p in e["prefixes"] if p["exact"]]
        prefixes = [p for p in e["prefixes"] if not p["exact"]]
        if not prefixes and not wae:
            # An entity reached only by whole callsigns keeps a record under the
            # country file's own label, so that it can still be chosen by name.
            prefixes = [{"pfx": e["label"]}]
        for p in prefixes + exact:
            base = p["pfx"]
            if not p.get("exact") and len(base) > MAX_PREFIX:
                continue
            forms = [base]
            if "0" in base:
                forms = [base.replace("0", SLASHED_ZERO), base]
            target = calls if p.get("exact") else records
            for f in forms:
                if f in target:
                    if p.get("exact"):
                        continue  # the program keeps the first one too
                    raise FormatError("prefix %s listed twice (%s, %s)"
                                      % (f, records[f][1], name))
                target[f] = (f, name, p.get("itu", e["itu"]), p.get("cq", e["cq"]),
                             degrees(p.get("lat", e["lat"]), "N", "S"),
                             degrees(p.get("lon", e["lon"]), "E", "W"),
                             p.get("cont", e["cont"]), str(e["code"]))
    return list(records.values()), list(calls.values())


PUNCTUATION = " -.'()/&|"   # in collation order, before digits and letters


def sort_key(line):
    # The list editor's order: locale collation, case-insensitive. Punctuation sorts
    # before digits and letters ("/" before "|"), "Ø" sorts as "O" and after it.
    def primary(c):
        if c in PUNCTUATION:
            return (0, PUNCTUATION.index(c))
        if c.isdigit():
            return (1, int(c))
        return (2, "O" if c == SLASHED_ZERO else c.upper())
    return ([primary(c) for c in line], [c == SLASHED_ZERO for c in line])


def main(argv):
    source = argv[1] if len(argv) > 1 else DEFAULT_SOURCE
    target = os.path.abspath(argv[2] if len(argv) > 2 else DEFAULT_TARGET)
    if not os.path.isfile(source):
        fail("source %s not found (apt-get install hamradio-files)" % source)
    try:
        with open(source, encoding="utf-8", newline="") as f:
            rows = list(csv.reader(f))
        records, calls = build(parse(rows))
    except (FormatError, UnicodeDecodeError, csv.Error) as err:
        fail("%s: format changed or damaged: %s" % (source, err))
    names = {r[1] for r in records}
    if ("F", "France") not in {(r[0], r[1]) for r in records}:
        fail("France is missing from the result")
    too_long = sorted(n for n in names if len(n) > 30)
    if too_long:
        fail("country names longer than 30 characters: %s" % ", ".join(too_long))
    lines = sorted(("|".join(r) for r in records), key=sort_key)
    write(target, lines)
    # Whole callsigns: sorted by code point, as the program writes them.
    call_target = os.path.join(os.path.dirname(target), "DxccCall.dta")
    call_lines = sorted("|".join(r) for r in calls)
    write(call_target, call_lines)
    print("%s: %d prefixes, %d countries" % (target, len(lines), len(names)))
    print("%s: %d callsigns" % (call_target, len(call_lines)))


def write(target, lines):
    data = "".join(l + "\r\n" for l in lines).encode("cp1252")
    fd, tmp = tempfile.mkstemp(prefix=".Dxcc.", dir=os.path.dirname(target))
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.chmod(tmp, 0o644)
        os.replace(tmp, target)
    except BaseException:
        os.unlink(tmp)
        raise


if __name__ == "__main__":
    main(sys.argv)
