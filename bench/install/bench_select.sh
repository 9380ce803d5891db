#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times an unattended tree-mode installation of every set of the sample data (CHROMASET_SELECT
# names every model with "*") against the installation by registry lists of the same sets'
# folders, alternating the two in one run, and prints the median of each and their ratio
# (selection / lists). The selection's copy asks for each set only as its turn comes, so its
# copies ahead stay within the folder being shown; this measures what that costs.
#   bench/install/bench_select.sh [ROUNDS] [SIZE_MB]
# Environment: BIN (default build/bin), BENCH_TMP (default /var/tmp), CHROMASET_REG, NO_PPD=1
# (no PPD folder at the source: the selection copies each set's PPD file again, the lists
# copy each file of the PPD folder once, which is most of the difference).
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-5}
size_mb=${2:-200}
bin=$(cd "${BIN:-build/bin}" && pwd)
for tool in chromaset chromaset-sample-data; do
    [[ -x $bin/$tool ]] || { echo "bench_select: $bin/$tool is missing; build it first" >&2; exit 1; }
done
export CHROMASET_REG=${CHROMASET_REG:-$bin/chromaset-reg}

work=$(mktemp -d -p "${BENCH_TMP:-/var/tmp}" chromaset-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
export CHROMASET_HKCU=$work/hkcu.sqlite CHROMASET_HKLM=$work/hklm.sqlite CHROMASET_UNATTENDED=1
unset CHROMASET_LOG DISPLAY WAYLAND_DISPLAY
"$bin/chromaset-sample-data" --source "$work/source" --target "$work/target" --size-mb "$size_mb" \
    --registry-script "$work/registry.sh" >/dev/null
sh "$work/registry.sh" >/dev/null
[[ -n ${NO_PPD:-} ]] && rm -rf "$work/source/Install/PPDFolder"
package=$(sed -n "s/.*'HKCU\\\\Software\\\\Corvane\\\\Install' \/v 'PackageID' .* \/d '\([^']*\)'.*/\1/p" \
    "$work/registry.sh")
install_key="HKCU\\Software\\Corvane\\Install\\$package\\Install"

# The sets' folders, from the model files: field 3 the ICC folder, field 4 the density folder.
selection=""
icc=()
trc=()
while IFS= read -r -d '' qel; do
    model=$(head -n 1 "$qel" | cut -f2)
    selection+="$model"$'\t*\n'
    while IFS=$'\t' read -r kind _ iccFolder trcFolder _; do
        [[ $kind == set ]] || continue
        icc+=("$iccFolder")
        trc+=("$trcFolder")
    done <"$qel"
done < <(find "$work/target/OutputDrivers" -name '*.qel' -print0 | sort -z)
write_list() {  # LIST_NAME ENTRY...
    local key="$install_key\\$1" i=0
    shift
    "$CHROMASET_REG" delete "$key" /f >/dev/null 2>&1 || true
    "$CHROMASET_REG" add "$key" /v NUM /d "$#" /f >/dev/null
    for entry in "$@"; do
        i=$((i + 1))
        "$CHROMASET_REG" add "$key" /v "$i" /d "$entry" /f >/dev/null
    done
}
files=$(find "$work/source/ICCProfile" "$work/source/density" -type f | wc -l)
echo "bench_select: ${#icc[@]} sets, up to $files files, $size_mb MB, $rounds rounds"

time_run() {  # prints the seconds of one run into a fresh target folder
    rm -rf "$work/target/ICCProFile" "$work/target/Density" "$work/target/PPD"
    sync
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}
selected=()
listed=()
empty=()
for ((round = 0; round < rounds; round++)); do
    write_list INSTALL_ICC_FOLDERNAME ALL
    write_list INSTALL_TRC_FOLDERNAME ALL
    selected+=("$(time_run env CHROMASET_SELECT="$selection" "$bin/chromaset" "$work/target")")
    empty+=("$(time_run env CHROMASET_SELECT= "$bin/chromaset" "$work/target")")
    write_list INSTALL_ICC_FOLDERNAME "${icc[@]}"
    write_list INSTALL_TRC_FOLDERNAME "${trc[@]}"
    listed+=("$(time_run "$bin/chromaset" "$work/target")")
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
s=$(median "${selected[@]}")
l=$(median "${listed[@]}")
e=$(median "${empty[@]}")
printf 'selection %.3f s   lists %.3f s   ratio %.2f   (tree mode selecting nothing: %.3f s)\n' \
    "$s" "$l" "$(echo "$s / $l" | bc -l)" "$e"
