#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows job: cross-builds the windows preset with mingw-w64 and runs its tests under Wine
# in a private Wine prefix (build-windows/wineprefix), headless. A machine without the cross
# compiler or without Wine skips the job and says why (install-deps.sh --windows installs
# both). The end-to-end test takes its sample data from the release build's generator.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    echo "SKIP: the Windows job needs g++-mingw-w64-x86-64-posix (scripts/install-deps.sh --windows)"
    exit 0
fi
if ! command -v wine >/dev/null; then
    echo "SKIP: the Windows job needs Wine to run its tests (scripts/install-deps.sh --windows)"
    exit 0
fi
jobs=$(nproc)
((jobs > 4)) && jobs=4
cmake --preset windows >/dev/null
cmake --build --preset windows -- -j"$jobs"

export WINEPREFIX=$PWD/build-windows/wineprefix WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
[[ -f $WINEPREFIX/system.reg ]] || wineboot -i >/dev/null 2>&1
# One Wine server for all the tests, ended with the job.
wineserver -p 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT
timeout 900 ctest --preset windows
