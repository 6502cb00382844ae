#!/usr/bin/env bash
# Vendors Leaflet and writes the offline world outline of the map pages into
# data/web/ (see data/README.md). Needs node + npm.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
OUT="$ROOT/data/web"
(cd "$HERE" && npm ci --no-audit --no-fund --loglevel=error)
LEAFLET="$HERE/node_modules/leaflet"
mkdir -p "$OUT/leaflet/images"
cp "$LEAFLET/dist/leaflet.js" "$LEAFLET/dist/leaflet.css" "$OUT/leaflet/"
cp "$LEAFLET/dist/images/"*.png "$OUT/leaflet/images/"
cp "$LEAFLET/LICENSE" "$OUT/leaflet/LICENSE"
node "$HERE/make_world.mjs" "$OUT/world.js"
