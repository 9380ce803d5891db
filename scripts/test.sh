#!/usr/bin/env bash
# Sets everything up, builds the release preset with the tests, the window module and the
# benchmarks, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release -DBUILD_TESTING=ON -DCHROMASET_GUI=ON -DCHROMASET_BENCH=ON
export QT_QPA_PLATFORM=offscreen
bash scripts/ctest-with-skips.sh release
