#!/usr/bin/env bash
# Sets everything up, builds the release preset and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release
export QT_QPA_PLATFORM=offscreen
bash scripts/ctest-with-skips.sh release
# The Windows build's tests under Wine (skipped with a reason where Wine is missing); CI runs
# them after the other jobs instead.
[[ ${CHROMASET_WINDOWS_JOB:-1} == 0 ]] || bash scripts/test-windows.sh
