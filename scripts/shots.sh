#!/usr/bin/env bash
# The window gallery: builds, then writes one PNG per window to build/shots/
# (every picture trafilog registers, or only those named on the command line),
# each from a fresh start on the demo logbook under a virtual display.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
source scripts/deps.sh
scripts/configure.sh >/dev/null
BIN="$ROOT/build/bin"
OUT="$ROOT/build/shots"
mkdir -p "$OUT"

if [ -z "${DISPLAY:-}" ]; then
  # One virtual screen for the whole gallery.
  exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$@"
fi

NAMES=("$@")
if [ ${#NAMES[@]} -eq 0 ]; then
  mapfile -t NAMES < <(QT_QPA_PLATFORM=offscreen "$BIN/trafilog" --list-shots)
fi
# trafimig's pages, when it offers pictures.
MIG_NAMES=()
if "$BIN/trafimig" --help 2>/dev/null | grep -q -- '--list-shots'; then
  mapfile -t MIG_NAMES < <(QT_QPA_PLATFORM=offscreen "$BIN/trafimig" --list-shots)
fi

failed=0
for n in "${NAMES[@]}"; do
  [ -n "$n" ] || continue
  if printf '%s\n' "${MIG_NAMES[@]}" | grep -qx "$n"; then
    prog="$BIN/trafimig"
  else
    prog="$BIN/trafilog"
  fi
  if timeout 60 "$prog" --shot "$n" "$OUT/$n.png" "$BIN/Demo.tfb"; then
    echo "shot: $OUT/$n.png"
  else
    echo "shot failed: $n" >&2
    failed=1
  fi
done
if [ $# -eq 0 ]; then
  for n in "${MIG_NAMES[@]}"; do
    [ -n "$n" ] || continue
    if timeout 60 "$BIN/trafimig" --shot "$n" "$OUT/$n.png"; then echo "shot: $OUT/$n.png"; else echo "shot failed: $n" >&2; failed=1; fi
  done
fi
exit $failed
