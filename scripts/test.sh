#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets everything up, builds the release preset with the tests, the window module and the
# benchmarks, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release -DBUILD_TESTING=ON -DCHROMASET_GUI=ON -DCHROMASET_BENCH=ON
export QT_QPA_PLATFORM=offscreen
bash scripts/ctest-with-skips.sh release
# The Windows build's tests under Wine (skipped with a reason where Wine is missing); CI runs
# them after the other jobs instead.
[[ ${CHROMASET_WINDOWS_JOB:-1} == 0 ]] || bash scripts/test-windows.sh
