#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times whole runs of chromaset that only install the colour-space folders (launch mode "1",
# lists without "ALL"), in both front ends, and `chromaset --version`, against `true` and
# `chromaset-reg --help` started the same way as the references for process start-up (the
# registry tool links neither Qt nor the installer). Prints the median wall time of each over
# N rounds.
#   bench/startup/bench_startup.sh [ROUNDS]     (build/bin must hold a release build)
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-21}
source bench/startup/start_sandbox.sh

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
declare -A samples
for ((i = 0; i < rounds; i++)); do
    for kind in unattended window version reg-help reference; do
        rm -rf "$work/target/ICCProFile"
        start=$(now)
        case $kind in
            unattended) CHROMASET_UNATTENDED=1 "$bin/chromaset" "$work/target" ;;
            window) QT_QPA_PLATFORM=offscreen "$bin/chromaset" "$work/target" ;;
            version) "$bin/chromaset" --version >/dev/null ;;
            reg-help) "$bin/chromaset-reg" --help >/dev/null ;;
            reference) /bin/true "$work/target" ;;
        esac
        samples[$kind]+="$(( ($(now) - start) / 1000 ))"$'\n'
    done
done
for kind in unattended window version reg-help reference; do
    printf '%-11s median %6d us over %d runs\n' "$kind" \
        "$(printf '%s' "${samples[$kind]}" | median)" "$rounds"
done
