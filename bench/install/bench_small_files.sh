#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times unattended installations of many small files against `cp -r` + `sync -f` in one run:
# 1,000, 10,000 and 100,000 files of 4 KB (bench_install.sh with SMALL_FILES), and prints the
# median ratio (program / reference) of each.
#   bench/install/bench_small_files.sh [ROUNDS] [COUNTS...]
# ROUNDS defaults to 5; COUNTS to 1000 10000 100000. Environment as for bench_install.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rounds=${1:-5}
shift || true
counts=("$@")
((${#counts[@]})) || counts=(1000 10000 100000)
summary=()
for count in "${counts[@]}"; do
    echo "== $count files of ${SMALL_FILE_BYTES:-4096} bytes"
    output=$(SMALL_FILES=$count bash "$here/bench_install.sh" "$rounds" 1 | tee /dev/stderr)
    summary+=("$(printf '%7d files: %s' "$count" \
        "$(sed -n 's/^median over.*: \(program .*\)$/\1/p' <<<"$output"), ratio \
$(sed -n 's/^median ratio.*: //p' <<<"$output")")")
done
echo "== summary (median over $rounds rounds; ratio = program / reference)"
printf '%s\n' "${summary[@]}"
