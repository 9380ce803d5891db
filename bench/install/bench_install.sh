#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times an unattended installation by registry lists of the sample data against `cp -r` of
# the same folders followed by `sync -f`, alternating the two in one run, and prints the
# median of each and their ratio (program / reference).
#   bench/install/bench_install.sh [ROUNDS] [SIZE_MB]
# Environment: BIN (default build/bin: chromaset, chromaset-sample-data, chromaset-reg),
# BENCH_TMP (the file system to copy on; default /var/tmp), SOURCE_TMP (the source's file
# system, e.g. /dev/shm; default BENCH_TMP's), CHROMASET_REG (registry tool),
# SMALL_FILES=N (instead of the sample's profiles, N files of SMALL_FILE_BYTES bytes, default
# 4096, in ICC folders of 100 files each; SIZE_MB then only sizes the rest of the sample).
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-7}
size_mb=${2:-437}
bin=$(cd "${BIN:-build/bin}" && pwd)
for tool in chromaset chromaset-sample-data; do
    [[ -x $bin/$tool ]] || { echo "bench_install: $bin/$tool is missing; build it first" >&2; exit 1; }
done
export CHROMASET_REG=${CHROMASET_REG:-$bin/chromaset-reg}
[[ -x $CHROMASET_REG ]] || { echo "bench_install: $CHROMASET_REG is missing" >&2; exit 1; }

work=$(mktemp -d -p "${BENCH_TMP:-/var/tmp}" chromaset-bench-XXXXXX)
# The source and its mirror may live on another file system (SOURCE_TMP, e.g. a tmpfs).
source_work=$work
[[ -z ${SOURCE_TMP:-} ]] || source_work=$(mktemp -d -p "$SOURCE_TMP" chromaset-bench-src-XXXXXX)
trap 'rm -rf "$work" "$source_work"' EXIT
export CHROMASET_HKCU=$work/hkcu.sqlite CHROMASET_HKLM=$work/hklm.sqlite
source_dir=$source_work/source
target=$work/target
"$bin/chromaset-sample-data" --source "$source_dir" --target "$target" --size-mb "$size_mb" \
    --registry-script "$work/registry.sh" >/dev/null
sh "$work/registry.sh" >/dev/null
if [[ -n ${SMALL_FILES:-} ]]; then
    rm -rf "${source_dir:?}"/ICCProfile/* "${source_dir:?}"/density/*
    python3 - "$source_dir/ICCProfile" "$SMALL_FILES" "${SMALL_FILE_BYTES:-4096}" <<'PY'
import os, sys
root, count, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for i in range(count):
    folder = os.path.join(root, "Set%05d" % (i // 100))
    if i % 100 == 0:
        os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "profile%03d.icc" % (i % 100)), "wb") as f:
        f.write(os.urandom(size))
PY
fi

# The lists name every model folder of the source, so that the whole data set is copied.
package=$(sed -n "s/.*'HKCU\\\\Software\\\\Corvane\\\\Install' \/v 'PackageID' .* \/d '\([^']*\)'.*/\1/p" \
    "$work/registry.sh")
install_key="HKCU\\Software\\Corvane\\Install\\$package\\Install"
write_list() {  # LIST_NAME FOLDER (every subfolder except the colour-space folders)
    local names=() name i
    while IFS= read -r name; do
        case $name in RGB | CMYK | Gray) ;; *) names+=("$name") ;; esac
    done < <(find "$2" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
    "$CHROMASET_REG" add "$install_key\\$1" /v NUM /t REG_SZ /d "${#names[@]}" /f >/dev/null
    for i in "${!names[@]}"; do
        "$CHROMASET_REG" add "$install_key\\$1" /v "$((i + 1))" /t REG_SZ /d "${names[$i]}" /f >/dev/null
    done
}
write_list INSTALL_ICC_FOLDERNAME "$source_dir/ICCProfile"
write_list INSTALL_TRC_FOLDERNAME "$source_dir/density"
files=$(find "$source_dir/ICCProfile" "$source_dir/density" -type f | wc -l)
bytes=$(du -sb "$source_dir/ICCProfile" "$source_dir/density" | awk '{s += $1} END {print s}')
printf 'source: %d files, %d MB in the ICC and density folders, on %s; destination on %s\n' \
    "$files" "$((bytes / 1000000))" "$(df --output=fstype "$source_dir" | tail -1)" \
    "$(df --output=fstype "$work" | tail -1)"

installed=("ICCProFile" "Density" "PPD" "XML Descriptions")
clean() {
    for folder in "${installed[@]}"; do rm -rf "${target:?}/$folder"; done
    sync -f "$target"
}
run_program() {
    CHROMASET_UNATTENDED=1 "$bin/chromaset" "$target/" >/dev/null 2>&1 ||
        { echo "bench_install: chromaset failed (exit $?)" >&2; exit 1; }
}
# The reference copies exactly what the program copies (no subfolders, no other models):
# a mirror of the installed folders made of hard links to the source files, so that both
# read the same cached inodes.
mirror=$source_work/mirror
clean
run_program
ppd_dir=$(find "$source_dir/Install/PPDFolder/English" -mindepth 1 -maxdepth 1 -type d | head -1)
# One process for all the links: a shell loop would spend minutes on 100,000 files.
(cd "$target" && find "${installed[@]}" -type f 2>/dev/null || true) |
    python3 -c '
import os, sys
source, ppd, mirror = sys.argv[1:4]
roots = {"ICCProFile": source + "/ICCProfile", "Density": source + "/density", "PPD": ppd}
for line in sys.stdin:
    path = line.rstrip("\n")
    top, _, rest = path.partition("/")
    origin = roots[top] + "/" + rest if top in roots else source + "/" + path
    os.makedirs(os.path.dirname(mirror + "/" + path), exist_ok=True)
    os.link(origin, mirror + "/" + path)
' "$source_dir" "$ppd_dir" "$mirror"
for folder in "${installed[@]}"; do
    [[ ! -e $target/$folder ]] || diff -r "$mirror/$folder" "$target/$folder" >/dev/null ||
        { echo "bench_install: the program's $folder differs from the source" >&2; exit 1; }
done
printf 'copied per run: %d files, %d MB\n' "$(find "$mirror" -type f | wc -l)" \
    "$(($(du -sbl "$mirror" | cut -f1) / 1000000))"
run_reference() {
    for folder in "${installed[@]}"; do
        [[ ! -e $mirror/$folder ]] || cp -r "$mirror/$folder" "$target/$folder"
    done
    sync -f "$target"
}
now() { date +%s%N; }
median() { sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

program_ms=() reference_ms=() ratios=()
for ((round = 0; round < rounds; round++)); do
    # The order alternates, so that neither side always runs on a warmer cache.
    order=(program reference)
    ((round % 2 == 0)) || order=(reference program)
    for kind in "${order[@]}"; do
        clean
        start=$(now)
        "run_$kind"
        elapsed=$((($(now) - start) / 1000000))
        if [[ $kind == program ]]; then program_ms+=("$elapsed"); else reference_ms+=("$elapsed"); fi
    done
    ratios+=("$(awk -v p="${program_ms[-1]}" -v r="${reference_ms[-1]}" 'BEGIN {printf "%.3f", p / r}')")
    printf 'round %d: program %d ms, cp -r + sync %d ms, ratio %s\n' "$((round + 1))" \
        "${program_ms[-1]}" "${reference_ms[-1]}" "${ratios[-1]}"
done
pm=$(printf '%s\n' "${program_ms[@]}" | median)
rm_=$(printf '%s\n' "${reference_ms[@]}" | median)
printf 'median over %d rounds: program %d ms, cp -r + sync -f %d ms\n' "$rounds" "$pm" "$rm_"
printf 'median ratio (program / reference): %s\n' "$(printf '%s\n' "${ratios[@]}" | median)"
