#!/usr/bin/env bash
# Installs what is missing, builds and starts trafilog on the demo logbook.
# Without a display it runs under Xvfb and saves a screenshot to build/trafilog.png.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
scripts/configure.sh
DEMO="$PWD/build/bin/Demo.tfb"
ARGS=()
[ -f "$DEMO" ] && ARGS=("$DEMO")
if [ -n "${DISPLAY:-}" ]; then
  exec build/bin/trafilog "${ARGS[@]}"
fi
echo "No display: running under Xvfb, screenshot in build/trafilog.png"
TRAFI_SCREENSHOT="$PWD/build/trafilog.png" TRAFI_SCREENSHOT_DELAY="${TRAFI_SCREENSHOT_DELAY:-8000}" \
  xvfb-run -a -s "-screen 0 1280x900x24" build/bin/trafilog "${ARGS[@]}"
echo "Screenshot: build/trafilog.png"
