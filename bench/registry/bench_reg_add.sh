#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times N separate `chromaset-reg add` calls into one hive (each a process of its own, as an
# installer script makes them) against N runs of `chromaset-reg --help` and of /bin/true
# (the cost of starting a process) and N `query` calls, interleaved so that a change in the
# machine's load reaches all of them alike; then one `import` of the same N values. Prints
# the total and the median of one call for each.
#   bench/registry/bench_reg_add.sh [N] [FOLDER]
# FOLDER holds the hive files (default: a new folder under ${TMPDIR:-/tmp}); put it on the
# disk to measure, since a sync costs nothing on a tmpfs. build/bin must hold a release build;
# CHROMASET_REG_TOOL names another build of the tool to time instead. CHROMASET_REG_BASELINE
# names a second build whose help, add and query calls (into hive files of its own) run
# interleaved with the first's, so that a comparison holds on a loaded machine too.
set -euo pipefail
cd "$(dirname "$0")/../.."
count=${1:-1000}
reg=${CHROMASET_REG_TOOL:-$PWD/build/bin/chromaset-reg}
[[ -x $reg ]] || { echo "bench_reg_add: build $reg first" >&2; exit 1; }
work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/chromaset-bench-reg.XXXXXX")
trap 'rm -rf "$work"' EXIT
export CHROMASET_HKCU=$work/hkcu.sqlite CHROMASET_HKLM=$work/hklm.sqlite

# Microseconds from bash itself: a `date` process per reading would add its own start-up to
# every sample.
(( BASH_VERSINFO[0] >= 5 )) || { echo "bench_reg_add: needs bash 5 (EPOCHREALTIME)" >&2; exit 1; }
kinds=(true help add query)
base=${CHROMASET_REG_BASELINE:-}
if [[ -n $base ]]; then
    [[ -x $base ]] || { echo "bench_reg_add: $base is no program" >&2; exit 1; }
    kinds+=(help-base add-base query-base)
fi
declare -A samples total
for kind in "${kinds[@]}"; do total[$kind]=0; done
for ((i = 1; i <= count; i++)); do
    for kind in "${kinds[@]}"; do
        start=${EPOCHREALTIME//[!0-9]/}
        case $kind in
            true) /bin/true ;;
            help) "$reg" --help >/dev/null ;;
            add) "$reg" add 'HKCU\Software\Bench\Add' /v "v$i" /d "value $i" /f >/dev/null ;;
            query) "$reg" query 'HKCU\Software\Bench\Add' /v "v$i" >/dev/null ;;
            help-base) "$base" --help >/dev/null ;;
            add-base) CHROMASET_HKCU=$work/base.sqlite \
                "$base" add 'HKCU\Software\Bench\Add' /v "v$i" /d "value $i" /f >/dev/null ;;
            query-base) CHROMASET_HKCU=$work/base.sqlite \
                "$base" query 'HKCU\Software\Bench\Add' /v "v$i" >/dev/null ;;
        esac
        us=$((${EPOCHREALTIME//[!0-9]/} - start))
        samples[$kind]+="$us"$'\n'
        total[$kind]=$((total[$kind] + us))
    done
done
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for kind in "${kinds[@]}"; do
    printf '%-10s %5d calls  total %8.3f s  median %6d us\n' "$kind" "$count" \
        "$(echo "${total[$kind]} / 1000000" | bc -l)" "$(printf '%s' "${samples[$kind]}" | median)"
done

{
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Bench\\Import]\n'
    for ((i = 1; i <= count; i++)); do printf '"v%d"="value %d"\n' "$i" "$i"; done
} >"$work/values.reg"
start=${EPOCHREALTIME//[!0-9]/}
"$reg" import "$work/values.reg" >/dev/null
us=$((${EPOCHREALTIME//[!0-9]/} - start))
printf '%-10s %5d values total %8.3f s\n' import "$count" "$(echo "$us / 1000000" | bc -l)"
echo "hive files afterwards:"
ls -l "$work" | awk '$9 ~ /hkcu.sqlite/ {print "  " $5 "\t" $9}'
