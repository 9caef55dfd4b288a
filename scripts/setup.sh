#!/usr/bin/env bash
# Installs what this machine lacks to build and test Kalvora: only the missing Debian
# packages (apt-get) and the pinned npm packages (the Vazirmatn fonts).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6svg6-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
  libsqlitecpp-dev libsqlite3-dev sqlite3
  postgresql libpq-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpango1.0-dev libcairo2-dev libfontconfig-dev libpoppler-qt6-dev poppler-utils mupdf-tools
  libzint-dev zbar-tools
  qt6-translations-l10n xvfb xauth nodejs
  ccache
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done
if ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ ! -f node_modules/vazirmatn/fonts/ttf/Vazirmatn-Regular.ttf ]; then
  npm ci --no-audit --no-fund
fi
