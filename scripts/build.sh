#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures and builds one preset (release by default); further arguments go to the
# configuration (-DNAME=VALUE). JOBS sets the parallel jobs (default: every processor).
#   scripts/build.sh [PRESET] [-DNAME=VALUE...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
shift || true
cmake --preset "$preset" "$@" >/dev/null
cmake --build --preset "$preset" -- -j"${JOBS:-$(nproc)}"
