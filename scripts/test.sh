#!/usr/bin/env bash
# Installs what is missing, builds Kalvora and runs every test (headless).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cd build
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
