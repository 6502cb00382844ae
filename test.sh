#!/usr/bin/env bash
# Installs what is missing, builds, runs a short fuzz run of the logbook reader,
# then the whole test suite (its summary is the last thing printed).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
scripts/configure.sh
if [ -x scripts/fuzz.sh ]; then
  scripts/fuzz.sh
fi
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2
