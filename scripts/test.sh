#!/usr/bin/env bash
# Sets everything up, builds the release preset and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release
export QT_QPA_PLATFORM=offscreen
bash scripts/ctest-with-skips.sh release
