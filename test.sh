#!/usr/bin/env bash
# Installs what is missing, builds, runs a short fuzz run of every reader (one
# minute in all), then the whole test suite (its summary is the last thing printed).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
scripts/configure.sh
if [ -x scripts/fuzz.sh ]; then
  TRAFI_FUZZ_SECONDS="${TRAFI_FUZZ_SECONDS:-60}" scripts/fuzz.sh
fi
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2
