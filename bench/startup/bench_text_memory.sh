#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak memory (maximum resident set size, from /usr/bin/time -v) of whole runs of chromaset
# whose English start-up text file is hostile: one line of SIZE bytes without a line end, for
# each SIZE given (in MiB; the file is sparse, so 1024 costs no disk). A run with the real
# 24-line file is the reference. Both front ends (the window one on the offscreen platform).
#   bench/startup/bench_text_memory.sh [SIZE_MIB...]   (default: 64 1024; build/bin must hold
#                                                       a release build)
set -euo pipefail
cd "$(dirname "$0")/../.."
sizes=("$@")
((${#sizes[@]})) || sizes=(64 1024)
source bench/startup/start_sandbox.sh
texts="$work/source/Install/ICC/ICCData/English ICC Startup.txt"
cp "$texts" "$work/real.txt"

peak() {  # FRONT-END: prints the peak RSS in KiB of one run
    rm -rf "$work/target/ICCProFile"
    local env=(CHROMASET_UNATTENDED=1)
    # The window front end shows the message about a cut file in a box that waits for the
    # user: after 10 s the run gets SIGTERM, which cancels it like the user would.
    [[ $1 == window ]] && env=(CHROMASET_UNATTENDED= QT_QPA_PLATFORM=offscreen)
    env "${env[@]}" /usr/bin/time -v timeout -s TERM 10 "$bin/chromaset" "$work/target" 2>&1 \
        >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}'
}
printf '%-22s %14s %14s\n' "start-up text file" "unattended KiB" "window KiB"
cp "$work/real.txt" "$texts"
printf '%-22s %14s %14s\n' "real, 24 lines" "$(peak unattended)" "$(peak window)"
for size in "${sizes[@]}"; do
    # A byte that is valid UTF-8 and no line end, so that all of it is one line.
    rm -f "$texts"
    if ((size >= 256)); then
        truncate -s "${size}M" "$texts"  # NUL bytes, sparse
    else
        head -c "$((size << 20))" /dev/zero | tr '\0' 'x' >"$texts"
    fi
    printf '%-22s %14s %14s\n' "one line of $size MiB" "$(peak unattended)" "$(peak window)"
done
