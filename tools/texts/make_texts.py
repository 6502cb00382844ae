#!/usr/bin/env python3
"""Writes the hand-written files of data/ from their UTF-8 sources in this
folder: the rule texts *.nfo, Cluster.dta and Relais.dta.

Usage: make_texts.py [data/]

The program reads these files as Windows-1252 text with CR LF line ends;
each is written to a temporary file and renamed, so a failure never leaves
half a file.
"""
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.normpath(os.path.join(HERE, "..", "..", "data"))
SOURCES = ["Dxcc.nfo", "Lotw.nfo", "Iota.nfo", "Was.nfo", "Waz.nfo", "Ddfm.nfo",
           "Difm.nfo", "Propag.nfo", "Cluster.dta", "Relais.dta"]


def fail(msg):
    sys.stderr.write("make_texts: " + msg + "\n")
    sys.exit(1)


def convert(name, out):
    src = os.path.join(HERE, name)
    try:
        with open(src, encoding="utf-8", newline="") as f:
            text = f.read()
    except FileNotFoundError:
        fail("source %s not found" % src)
    except UnicodeDecodeError as err:
        fail("%s: not UTF-8 text: %s" % (src, err))
    lines = text.splitlines()
    if name.endswith(".dta"):
        bad = [l for l in lines if not l.strip() or len(l.split("|")) != 3]
        if name == "Cluster.dta" and bad:
            fail("%s: lines must read name|host|port: %r" % (src, bad[0]))
    try:
        data = "".join(l.rstrip() + "\r\n" for l in lines).encode("cp1252")
    except UnicodeEncodeError as err:
        fail("%s: character not writable in Windows-1252: %s" % (src, err))
    target = os.path.join(out, name)
    fd, tmp = tempfile.mkstemp(prefix="." + name + ".", dir=out)
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.chmod(tmp, 0o644)
        os.replace(tmp, target)
    except BaseException:
        os.unlink(tmp)
        raise
    print("%s: %d lines" % (target, len(lines)))


def main(argv):
    out = os.path.abspath(argv[1] if len(argv) > 1 else DEFAULT_OUT)
    if not os.path.isdir(out):
        fail("target folder %s not found" % out)
    for name in SOURCES:
        convert(name, out)


if __name__ == "__main__":
    main(sys.argv)
