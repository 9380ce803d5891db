#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a C++ source differs from what clang-format makes of it (the repo's .clang-format).
#   scripts/check-format.sh          check
#   scripts/check-format.sh --fix    rewrite the files in place
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -d '' files < <(find src tools tests bench components fuzz -type f \
    \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [[ ${1:-} == --fix ]]; then
    clang-format -i "${files[@]}"
else
    clang-format --dry-run -Werror "${files[@]}"
fi
