#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times `bash scripts/demo.sh` on a fresh Debian root, as a new machine runs it: the working
# tree's files (tracked ones, as they are now) are copied into a root made by
# scripts/fresh-root.sh, the demo runs there, and its phase lines (wall and CPU time of the
# package installation, the configuration, the build and the run) are printed with the whole
# run's wall and CPU time and the machine's load before and after.
#   bench/demo/bench_demo_fresh_root.sh [ROUNDS] [DEMO-OPTION]
# ROUNDS (default 1) fresh roots, one after the other. Needs root and a cached root or
# debootstrap (scripts/fresh-root.sh); the packages come from the host's package source.
# BENCH_TMP (default /var/tmp) holds the roots; JOBS and DEMO_SIZE_MB go to the demo.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
rounds=${1:-1}
option=${2:-}
work=$(mktemp -d -p "${BENCH_TMP:-/var/tmp}" chromaset-demo-bench-XXXXXX)
root=$work/root
cleanup() {
    bash "$repo/scripts/fresh-root.sh" remove "$root" || true
    rm -rf "$work"
}
trap cleanup EXIT
# The user and system times that `times` prints ("1m2.345s" each) as seconds, summed.
cpu() {
    awk -v u="$1" -v s="$2" 'function sec(t) { split(t, a, "m"); return a[1] * 60 + a[2] }
        BEGIN { printf "%.1f", sec(u) + sec(s) }'
}
env_line=""
[[ -z ${JOBS:-} ]] || env_line+="JOBS=$JOBS "
[[ -z ${DEMO_SIZE_MB:-} ]] || env_line+="DEMO_SIZE_MB=$DEMO_SIZE_MB "

for ((round = 1; round <= rounds; round++)); do
    bash scripts/fresh-root.sh make "$root"
    mkdir -p "$root/chromaset"
    git ls-files -z | tar --null -T - -cf - | tar -C "$root/chromaset" -xf -
    echo "== round $round: load before $(cut -d' ' -f1-3 /proc/loadavg)"
    start=$(date +%s.%N)
    # The children's CPU time of this shell before and after: the demo and everything it
    # starts (apt, dpkg, the compilers) run as its children.
    times >"$work/times"
    read -r -a before < <(tail -n 1 "$work/times")
    status=0
    bash scripts/fresh-root.sh run "$root" \
        "cd /chromaset && ${env_line}bash scripts/demo.sh $option" >"$work/demo.log" 2>&1 || status=$?
    end=$(date +%s.%N)
    times >"$work/times"
    read -r -a after < <(tail -n 1 "$work/times")
    grep -E '^(time|exit status|== The batched build failed)' "$work/demo.log" | sed 's/^/  /'
    if [[ $status -ne 0 ]]; then
        tail -n 40 "$work/demo.log"
        echo "FAIL: the demo ended with status $status"
        exit 1
    fi
    used=$(awk -v a="$(cpu "${after[0]}" "${after[1]}")" -v b="$(cpu "${before[0]}" "${before[1]}")" \
        'BEGIN { printf "%.1f", a - b }')
    printf '  whole demo: %.1f s wall, %s s CPU (user+sys); load after %s\n' \
        "$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')" "$used" "$(cut -d' ' -f1-3 /proc/loadavg)"
    bash scripts/fresh-root.sh remove "$root"
done
