#!/usr/bin/env bash
# Installs what is missing, builds, runs the whole test suite, then a short fuzz run.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
scripts/configure.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2
if [ -x scripts/fuzz.sh ]; then
  scripts/fuzz.sh
fi
