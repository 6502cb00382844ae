#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the programs need.
# Sourced by run.sh and test.sh; installs only what is missing.
set -euo pipefail

TRAFI_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-documentation-tools
  qt6-charts-dev qt6-webengine-dev qt6-webchannel-dev qt6-multimedia-dev
  qt6-svg-dev qt6-image-formats-plugins libgl-dev
  qt6-qpa-plugins
  libbenchmark-dev pxlib-dev qtkeychain-qt6-dev
  xvfb xauth x11-utils
  clang libclang-rt-14-dev
  fonts-dejavu-core qt6-translations-l10n
)
# Extra packages a subsystem needs are listed one per line in scripts/packages.d/*.txt.
for f in "$(dirname "${BASH_SOURCE[0]}")"/packages.d/*.txt; do
  [ -f "$f" ] || continue
  while read -r p; do
    p="${p%%#*}"; p="${p// /}"
    [ -n "$p" ] && TRAFI_PACKAGES+=("$p")
  done < "$f"
done

trafi_missing=()
for p in "${TRAFI_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    trafi_missing+=("$p")
  fi
done
if [ ${#trafi_missing[@]} -gt 0 ]; then
  echo "Installing: ${trafi_missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${trafi_missing[@]}"
fi
