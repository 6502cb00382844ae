#!/usr/bin/env python3
"""Builds the award reference files of data/: Iota.dta, Was.dta, Ddfm.dta, Difm.dta.

Usage: make_awards.py [--iota iota.tbl] [--out data/]

- Iota.dta: from the IOTA list iota.tbl of the Debian package cqrlog-data
  (lines "CODE|name|prefix|prefixes"); one line per reference, the code in
  columns 1-6, a blank, the name from column 8. References the list gives
  several times (EU-005 Great Britain, Scotland, Wales) become one line whose
  name joins the distinct names, so that the award counts them once.
- Was.dta: the 50 states, code in columns 1-2, a blank, the name.
- Ddfm.dta: the 96 departements of metropolitan France, code in columns 1-2
  ("2A" and "2B" for Corsica), a blank, the French name.
- Difm.dta: no record (no openly licensed DIFM list could be named).

Every file is Windows-1252 with CR LF line ends, written to a temporary file
and renamed, so a failure never leaves half a file.
"""
import argparse
import os
import re
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.normpath(os.path.join(HERE, "..", "..", "data"))
DEFAULT_IOTA = "/usr/share/cqrlog/ctyfiles/iota.tbl"
IOTA_NAME = 64

STATES = [
    ("AL", "Alabama"), ("AK", "Alaska"), ("AZ", "Arizona"), ("AR", "Arkansas"),
    ("CA", "California"), ("CO", "Colorado"), ("CT", "Connecticut"),
    ("DE", "Delaware"), ("FL", "Florida"), ("GA", "Georgia"), ("HI", "Hawaii"),
    ("ID", "Idaho"), ("IL", "Illinois"), ("IN", "Indiana"), ("IA", "Iowa"),
    ("KS", "Kansas"), ("KY", "Kentucky"), ("LA", "Louisiana"), ("ME", "Maine"),
    ("MD", "Maryland"), ("MA", "Massachusetts"), ("MI", "Michigan"),
    ("MN", "Minnesota"), ("MS", "Mississippi"), ("MO", "Missouri"),
    ("MT", "Montana"), ("NE", "Nebraska"), ("NV", "Nevada"),
    ("NH", "New Hampshire"), ("NJ", "New Jersey"), ("NM", "New Mexico"),
    ("NY", "New York"), ("NC", "North Carolina"), ("ND", "North Dakota"),
    ("OH", "Ohio"), ("OK", "Oklahoma"), ("OR", "Oregon"), ("PA", "Pennsylvania"),
    ("RI", "Rhode Island"), ("SC", "South Carolina"), ("SD", "South Dakota"),
    ("TN", "Tennessee"), ("TX", "Texas"), ("UT", "Utah"), ("VT", "Vermont"),
    ("VA", "Virginia"), ("WA", "Washington"), ("WV", "West Virginia"),
    ("WI", "Wisconsin"), ("WY", "Wyoming"),
]

DEPARTEMENTS = [
    ("01", "Ain"), ("02", "Aisne"), ("03", "Allier"),
    ("04", "Alpes-de-Haute-Provence"), ("05", "Hautes-Alpes"),
    ("06", "Alpes-Maritimes"), ("07", "Ardèche"), ("08", "Ardennes"),
    ("09", "Ariège"), ("10", "Aube"), ("11", "Aude"), ("12", "Aveyron"),
    ("13", "Bouches-du-Rhône"), ("14", "Calvados"), ("15", "Cantal"),
    ("16", "Charente"), ("17", "Charente-Maritime"), ("18", "Cher"),
    ("19", "Corrèze"), ("2A", "Corse-du-Sud"), ("2B", "Haute-Corse"),
    ("21", "Côte-d'Or"), ("22", "Côtes-d'Armor"), ("23", "Creuse"),
    ("24", "Dordogne"), ("25", "Doubs"), ("26", "Drôme"), ("27", "Eure"),
    ("28", "Eure-et-Loir"), ("29", "Finistère"), ("30", "Gard"),
    ("31", "Haute-Garonne"), ("32", "Gers"), ("33", "Gironde"),
    ("34", "Hérault"), ("35", "Ille-et-Vilaine"), ("36", "Indre"),
    ("37", "Indre-et-Loire"), ("38", "Isère"), ("39", "Jura"),
    ("40", "Landes"), ("41", "Loir-et-Cher"), ("42", "Loire"),
    ("43", "Haute-Loire"), ("44", "Loire-Atlantique"), ("45", "Loiret"),
    ("46", "Lot"), ("47", "Lot-et-Garonne"), ("48", "Lozère"),
    ("49", "Maine-et-Loire"), ("50", "Manche"), ("51", "Marne"),
    ("52", "Haute-Marne"), ("53", "Mayenne"), ("54", "Meurthe-et-Moselle"),
    ("55", "Meuse"), ("56", "Morbihan"), ("57", "Moselle"), ("58", "Nièvre"),
    ("59", "Nord"), ("60", "Oise"), ("61", "Orne"), ("62", "Pas-de-Calais"),
    ("63", "Puy-de-Dôme"), ("64", "Pyrénées-Atlantiques"),
    ("65", "Hautes-Pyrénées"), ("66", "Pyrénées-Orientales"),
    ("67", "Bas-Rhin"), ("68", "Haut-Rhin"), ("69", "Rhône"),
    ("70", "Haute-Saône"), ("71", "Saône-et-Loire"), ("72", "Sarthe"),
    ("73", "Savoie"), ("74", "Haute-Savoie"), ("75", "Paris"),
    ("76", "Seine-Maritime"), ("77", "Seine-et-Marne"), ("78", "Yvelines"),
    ("79", "Deux-Sèvres"), ("80", "Somme"), ("81", "Tarn"),
    ("82", "Tarn-et-Garonne"), ("83", "Var"), ("84", "Vaucluse"),
    ("85", "Vendée"), ("86", "Vienne"), ("87", "Haute-Vienne"),
    ("88", "Vosges"), ("89", "Yonne"), ("90", "Territoire de Belfort"),
    ("91", "Essonne"), ("92", "Hauts-de-Seine"), ("93", "Seine-Saint-Denis"),
    ("94", "Val-de-Marne"), ("95", "Val-d'Oise"),
]


def fail(msg):
    sys.stderr.write("make_awards: " + msg + "\n")
    sys.exit(1)


def write_atomic(path, lines):
    data = "".join(l + "\r\n" for l in lines).encode("cp1252")
    fd, tmp = tempfile.mkstemp(prefix="." + os.path.basename(path) + ".",
                               dir=os.path.dirname(path))
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.chmod(tmp, 0o644)
        os.replace(tmp, path)
    except BaseException:
        os.unlink(tmp)
        raise
    print("%s: %d references" % (path, len(lines)))


def iota_lines(source):
    if not os.path.isfile(source):
        fail("source %s not found (apt-get install cqrlog-data)" % source)
    try:
        with open(source, encoding="utf-8", newline="") as f:
            text = f.read()
    except UnicodeDecodeError as err:
        fail("%s: not UTF-8 text: %s" % (source, err))
    names = {}
    for n, line in enumerate(text.splitlines(), 1):
        if not line.strip():
            continue
        fields = line.split("|")
        if len(fields) < 3 or not re.fullmatch(r"(AF|AN|AS|EU|NA|OC|SA)-\d{3}", fields[0]):
            fail("%s line %d: format changed or damaged: %r" % (source, n, line))
        name = " ".join(fields[1].split())
        if not name:
            fail("%s line %d: reference %s has no name" % (source, n, fields[0]))
        try:
            name.encode("cp1252")
        except UnicodeEncodeError:
            fail("%s line %d: name not writable in Windows-1252: %r" % (source, n, name))
        group = names.setdefault(fields[0], [])
        if name not in group:
            group.append(name)
    if len(names) < 1000:
        fail("%s: only %d references, the list looks truncated" % (source, len(names)))
    lines = []
    for code in sorted(names):
        joined = " / ".join(names[code])
        lines.append(code + " " + (joined if len(joined) <= IOTA_NAME else names[code][0]))
    return lines


def check_unique(pairs, count, what):
    codes = [c for c, _ in pairs]
    if len(codes) != count or len(set(codes)) != count:
        fail("%s: %d codes instead of %d distinct ones" % (what, len(codes), count))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--iota", default=DEFAULT_IOTA, help="IOTA list (iota.tbl)")
    ap.add_argument("--out", default=DEFAULT_OUT, help="target folder (data/)")
    args = ap.parse_args()
    if not os.path.isdir(args.out):
        fail("target folder %s not found" % args.out)
    check_unique(STATES, 50, "states")
    check_unique(DEPARTEMENTS, 96, "départements")
    iota = iota_lines(args.iota)
    write_atomic(os.path.join(args.out, "Iota.dta"), iota)
    write_atomic(os.path.join(args.out, "Was.dta"), [c + " " + n for c, n in STATES])
    write_atomic(os.path.join(args.out, "Ddfm.dta"), [c + " " + n for c, n in DEPARTEMENTS])
    write_atomic(os.path.join(args.out, "Difm.dta"), [])


if __name__ == "__main__":
    main()
