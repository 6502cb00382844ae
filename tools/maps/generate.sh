#!/usr/bin/env bash
# Regenerates the pictures and anchor tables of data/maps/ (see data/maps/README.md).
# Needs: node + npm, Qt 6 development files, cmake, ninja, the Debian packages
# xplanet-images and hamradio-files, the DejaVu fonts.
# Usage: tools/maps/generate.sh [--preview DIR] [NAME...]   (no NAME: every picture)
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
BUILD="${MAPGEN_BUILD:-$HERE/build}"
(cd "$HERE" && npm ci --no-audit --no-fund --loglevel=error)
node "$HERE/extract.mjs" "$BUILD/geo"
cmake -S "$HERE" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j2
QT_QPA_PLATFORM=offscreen "$BUILD/mapgen" --geo "$BUILD/geo" --out "$ROOT/data/maps" \
  --dxcc "${DXCC:-$ROOT/data/Dxcc.dta}" --xplanet /usr/share/xplanet/images \
  --cty /usr/share/hamradio-files/cty.csv "$@"
