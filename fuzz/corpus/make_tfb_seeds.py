#!/usr/bin/env python3
"""Writes the seed logbook files of the .tfb fuzz target (and the old-version
test fixtures) byte by byte, independently of the program's writer."""
import math
import os
import struct
import sys


def i(v):
    if -128 <= v <= 127:
        return b'\x02' + struct.pack('<b', v)
    if -32768 <= v <= 32767:
        return b'\x03' + struct.pack('<h', v)
    return b'\x04' + struct.pack('<i', v)


def s(t):
    b = t.encode('cp1252')
    if not b:
        return b'\x12\x00\x00\x00\x00'
    if all(c < 128 for c in b):
        return b'\x06' + bytes([len(b)]) + b if len(b) < 256 else b'\x0c' + struct.pack('<I', len(b)) + b
    u = t.encode('utf-8')
    if len(u) >= 2 * len(t):
        return b'\x12' + struct.pack('<I', len(t)) + t.encode('utf-16-le')
    return b'\x14' + struct.pack('<I', len(u)) + u


def B(v):
    return b'\x09' if v else b'\x08'


def ld(x):
    """80-bit extended value of a double."""
    if x == 0:
        return b'\x05' + b'\x00' * 10
    m, e = math.frexp(x)
    return b'\x05' + struct.pack('<QH', int(m * (1 << 64)), e - 1 + 16383)


FIELDS = [("NmrQso", "AutoInc", 0, 10, 14), ("Indicatif", "String", 12, 12, 1),
          ("Date", "Date", 0, 10, 9), ("Heure", "Time", 0, 10, 10)]
for n, w in [("Bande", 10), ("Mode", 10), ("Rst_lui", 3), ("Rst_moi", 3), ("Pays_dxcc", 30),
             ("Zone_CQ", 2), ("Zone_ITU", 2), ("Zone_WAC", 2), ("Iota", 6), ("Difm", 5),
             ("Was_Ddfm", 2)]:
    FIELDS.append((n, "String", w, w, 1))
FIELDS.append(("Manager", "Memo", 75, 10, 16))
for n in ["Qsl_Rec", "Qsl_Env", "IsPrinted", "IsMarked"]:
    FIELDS.append((n, "Boolean", 0, 5, 5))
FIELDS.append(("Locator", "String", 6, 6, 1))
for n in ["IsDxcc", "eQSL"]:
    FIELDS.append((n, "Boolean", 0, 5, 5))
FIELDS.append(("ADIFCode", "Integer", 0, 10, 3))

INDEXES = [("byNumero", "NmrQso;Indicatif;Date;Bande;Mode", False, True),
           ("byIndicatif", "Indicatif", True, False), ("byDate", "Date;Heure", True, False),
           ("byBande", "Bande", True, False), ("byMode", "Mode", True, False)]


# Release 9.7 appends these after the 24.
FIELDS97 = FIELDS + [
    ("Frequence", "Float", 0, 10, 6), ("FreqRx", "Float", 0, 10, 6),
    ("SousMode", "String", 20, 20, 1), ("HeureFin", "Time", 0, 10, 10),
    ("IndicStation", "String", 20, 20, 1), ("Operateur", "String", 20, 20, 1),
    ("MonLocator", "String", 10, 10, 1), ("Puissance", "Float", 0, 10, 6),
    ("LotwEnv", "String", 1, 1, 1), ("LotwRec", "String", 1, 1, 1),
    ("LotwDateEnv", "Date", 0, 10, 9), ("LotwDateRec", "Date", 0, 10, 9),
    ("eQslEnv", "String", 1, 1, 1), ("eQslDateEnv", "Date", 0, 10, 9),
    ("eQslDateRec", "Date", 0, 10, 9), ("QslDateEnv", "Date", 0, 10, 9),
    ("QslDateRec", "Date", 0, 10, 9), ("QslVia", "String", 40, 40, 1),
    ("AdifExtra", "WideMemo", 0, 10, 39)]
# A later release's own fields after those: one of a known type, one of a
# type name nobody knows yet (code 60), whose values are lists.
FIELDS_LATER = FIELDS97 + [("Futur", "Integer", 0, 10, 3), ("Forme", "Geometry", 0, 10, 60)]


def header(version, fields=None):
    fields = fields or FIELDS
    out = b'TPF0' + (i(version) if version != 100 else b'') + b'\x01'
    for n, t, size, dw, _ in fields:
        out += s(n) + s(t) + i(size) + s(n) + s("") + i(dw) + B(False) + B(n == "NmrQso")
        if version >= 250:
            out += s("Data")
        if version >= 251:
            out += s("")
    out += b'\x00'
    if version >= 200:
        out += b'\x01'
        for n, f, ci, u in INDEXES:
            out += s(n) + s(f) + s(n) + B(False) + B(ci) + B(False) + B(u)
        out += b'\x00'
    out += b'\x01' + i(len(fields)) + b''.join(i(f[4]) for f in fields) + b'\x00'
    return out


REC1 = [5, "FØABC", 41713.0, 845 / 1440, "20m", "CW", "599", "579", "France", "14", "27", "EU",
        None, None, None, "QSL via bureau 123", False, True, False, False, "JN03", False, False, 227]
REC2 = [40000, "DL1ABC", 45000.0, 0.5, "2m", "FM", "59", "59", "Allemagne", "14", "28", "EU",
        "EU-001", "", "", "x" * 300, True, False, True, True, "JO40AB", True, True, 230]


REC97 = REC1 + [14.074123, None, "FT4", 0.5868, "FØXYZ", "F1ABC", "JN03AB12", 100.0, "Y", "Y",
                45000.0, 45010.0, "Y", None, None, None, None, "F5XYZ",
                "<NAME:4>Jean\n<APP_LoTW_MODE:3:S>FT4"]
REC97_2 = REC2 + [None] * 19


def value(k, v, fields=None):
    code = (fields or FIELDS)[k][4]
    if code == 60:
        return v  # raw bytes of a value of the unknown type
    if code in (14, 3):
        return i(v)
    if code == 5:
        return B(v)
    if code in (6, 9, 10):
        return ld(v)
    return s(v)


def record(r, status, version, fields=None):
    out = b''
    if version >= 230:
        out += b'\x01' + i(status)
    for k, v in enumerate(r):
        if version >= 249:
            if v is None:
                out += b'\x09'
                continue
            out += b'\x08'
        elif v is None:
            v = 0 if FIELDS[k][4] in (14, 3, 5, 9, 10) else ""
        out += value(k, v, fields)
    if version >= 230:
        out += b'\x00'
    return out


def logbook(version, records, fields=None):
    return header(version, fields) + b'\x01' + b''.join(record(r, st, version, fields) for r, st in records) + b'\x00'


def main():
    seeds = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'tfb')
    fixtures = sys.argv[1] if len(sys.argv) > 1 else None
    files = {
        'empty.tfb': logbook(251, []),
        'two.tfb': logbook(251, [(REC1, 0), (REC2, 1)]),
        'v240.tfb': logbook(240, [(REC1, 0), (REC2, 3)]),
        'v210.tfb': logbook(210, [(REC1, 0), (REC2, 0)]),
        'v100.tfb': logbook(100, [(REC2, 0)]),
        'v97.tfb': logbook(251, [(REC97, 0), (REC97_2, 1)], FIELDS97),
        'v97_later.tfb': logbook(251, [(REC97 + [7, b'\x01\x02\x05\x06\x02ab\x00'], 0),
                                       (REC97_2 + [None, b'\x0a\x03\x00\x00\x00xyz'], 0)],
                                 FIELDS_LATER),
    }
    for name, data in files.items():
        for folder in filter(None, [seeds, fixtures]):
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(data)


if __name__ == '__main__':
    main()
