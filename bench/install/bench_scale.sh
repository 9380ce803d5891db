#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times unattended installations of many profile sets against `cp -r` of the same folders
# followed by `sync -f`, at several numbers of sets, by registry lists and by selection (tree
# mode, every set selected), and prints each ratio, the selection ÷ lists ratio, the fitted
# growth of each (the slope of log time over log sets: 1 is linear, 2 quadratic) and the time
# per folder at the largest size against that at the smallest.
#   bench/install/bench_scale.sh [--quick] [ROUNDS] [SETS...]
# ROUNDS defaults to 3, SETS to 1000 4000 16000 32767; --quick runs one round at 250 and
# 1000 sets (a check that takes seconds). Each set is one ICC folder of two profiles and one
# density folder of two curves; the models hold 32 sets each and share one PPD file each.
# Environment: BIN (default build/bin), BENCH_TMP (the destination's file system, default
# /var/tmp; ext4 for figures to compare), SOURCE_TMP (the source's, default /dev/shm, a tmpfs,
# when it is writable), CHROMASET_REG (default BIN/chromaset-reg).
set -euo pipefail
cd "$(dirname "$0")/../.."
quick=0
if [[ ${1:-} == --quick ]]; then
    quick=1
    shift
fi
rounds=${1:-3}
shift || true
sizes=("$@")
if ((${#sizes[@]} == 0)); then
    if ((quick)); then sizes=(250 1000); else sizes=(1000 4000 16000 32767); fi
fi
((quick)) && rounds=1
bin=$(cd "${BIN:-build/bin}" && pwd)
for tool in chromaset chromaset-sample-data chromaset-reg; do
    [[ -x $bin/$tool ]] || { echo "bench_scale: $bin/$tool is missing; build it first" >&2; exit 1; }
done
export CHROMASET_REG=${CHROMASET_REG:-$bin/chromaset-reg}
dest_tmp=${BENCH_TMP:-/var/tmp}
source_tmp=${SOURCE_TMP:-/dev/shm}
[[ -w $source_tmp ]] || source_tmp=$dest_tmp
unset CHROMASET_LOG CHROMASET_SELECT DISPLAY WAYLAND_DISPLAY
export CHROMASET_UNATTENDED=1

work=""
src=""
cleanup() { rm -rf "${work:-/nonexistent}" "${src:-/nonexistent}"; }
trap cleanup EXIT
installed=("ICCProFile" "Density" "PPD" "XML Descriptions")
now() { date +%s%N; }
median() { sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# Writes a source and target of SETS sets: the sample data's frame (start-up texts, XML
# descriptions, configuration, registry), its models replaced by generated ones.
setup() {
    local sets=$1
    work=$(mktemp -d -p "$dest_tmp" chromaset-scale-XXXXXX)
    src=$(mktemp -d -p "$source_tmp" chromaset-scale-src-XXXXXX)
    export CHROMASET_HKCU=$work/hkcu.sqlite CHROMASET_HKLM=$work/hklm.sqlite
    "$bin/chromaset-sample-data" --source "$src/source" --target "$work/target" --size-mb 1 \
        --models 2 --registry-script "$work/registry.sh" >/dev/null
    sh "$work/registry.sh" >/dev/null
    package=$(sed -n "s/.*'HKCU\\\\Software\\\\Corvane\\\\Install' \/v 'PackageID' .* \/d '\([^']*\)'.*/\1/p" \
        "$work/registry.sh")
    ppd_dir=$(find "$src/source/Install/PPDFolder/English" -mindepth 1 -maxdepth 1 -type d | head -1)
    python3 - "$src/source" "$work/target" "$ppd_dir" "$sets" "$work/lists.reg" "$package" \
        "$work/selection" <<'PY'
import os, random, shutil, sys
source, target, ppd_dir, sets, reg, package, selection = sys.argv[1:8]
sets = int(sets)
rng = random.Random(1)
keep = {"RGB", "CMYK", "Gray"}
for top in ("ICCProfile", "density"):
    for name in os.listdir(os.path.join(source, top)):
        if name not in keep:
            shutil.rmtree(os.path.join(source, top, name))
drivers = os.path.join(target, "OutputDrivers")
for name in os.listdir(drivers):
    os.remove(os.path.join(drivers, name))
for name in os.listdir(ppd_dir):
    os.remove(os.path.join(ppd_dir, name))
blob = rng.randbytes(1 << 16)
def write(path, size):
    start = rng.randrange(0, len(blob) - size)
    with open(path, "wb") as f:
        f.write(blob[start:start + size])
icc_names, trc_names, models = [], [], []
for s in range(sets):
    model = "Scale %04d" % (s // 32)
    if not models or models[-1][0] != model:
        models.append((model, []))
        write(os.path.join(ppd_dir, model.replace(" ", "") + ".ppd"), 6000)
    paper = "Paper %02d" % (s % 32)
    icc = model + " " + paper
    trc = model.replace(" ", "") + "_" + paper.replace(" ", "")
    models[-1][1].append((paper, icc, trc))
    icc_names.append(icc)
    trc_names.append(trc)
    folder = os.path.join(source, "ICCProfile", icc)
    os.mkdir(folder)
    write(os.path.join(folder, icc + ".icc"), 3000)
    write(os.path.join(folder, icc + " Fine.icc"), 2000)
    folder = os.path.join(source, "density", trc)
    os.mkdir(folder)
    write(os.path.join(folder, "Cyan.trc"), 1000)
    write(os.path.join(folder, "Photo Black.trc"), 1000)
# The size tables: a set is shown in the tree only when its folders have a size.
data = os.path.join(source, "Install", "ICC", "ICCData")
for table, names, size in (("iccsize.txt", icc_names, 5000), ("trcsize.txt", trc_names, 2000)):
    with open(os.path.join(data, table), "w", newline="\r\n") as out:
        for name in names:
            out.write("%s=%d\n" % (name, size))
with open(selection, "w") as out:
    for model, papers in models:
        ppd = model.replace(" ", "") + ".ppd"
        with open(os.path.join(drivers, model + ".qel"), "w") as qel:
            qel.write("model\t%s\n" % model)
            for paper, icc, trc in papers:
                qel.write("set\t%s\t%s\t%s\tPK\t%s\n" % (paper, icc, trc, ppd))
        out.write(model + "\t*\n")
def lists(path, icc, trc):
    key = "HKEY_CURRENT_USER\\Software\\Corvane\\Install\\%s\\Install" % package
    with open(path, "w") as out:
        out.write("REGEDIT4\n\n")
        for name, entries in (("INSTALL_ICC_FOLDERNAME", icc), ("INSTALL_TRC_FOLDERNAME", trc)):
            out.write("[-%s\\%s]\n\n[%s\\%s]\n" % (key, name, key, name))
            out.write('"NUM"="%d"\n' % len(entries))
            for i, entry in enumerate(entries, 1):
                out.write('"%d"="%s"\n' % (i, entry))
            out.write("\n")
lists(reg, icc_names, trc_names)
lists(reg + ".all", ["ALL"], ["ALL"])
PY
}

clean() {
    for folder in "${installed[@]}"; do rm -rf "${work:?}/target/$folder"; done
    sync -f "$work/target"
}
run_lists() {
    "$CHROMASET_REG" import "$work/lists.reg" >/dev/null
    "$bin/chromaset" "$work/target/" >/dev/null 2>&1 ||
        { echo "bench_scale: chromaset (lists) failed (exit $?)" >&2; exit 1; }
}
run_selection() {
    "$CHROMASET_REG" import "$work/lists.reg.all" >/dev/null
    CHROMASET_SELECT=$(cat "$work/selection") "$bin/chromaset" "$work/target/" >/dev/null 2>&1 ||
        { echo "bench_scale: chromaset (selection) failed (exit $?)" >&2; exit 1; }
}
run_reference() {
    for folder in "${installed[@]}"; do
        [[ ! -e $src/mirror/$folder ]] || cp -r "$src/mirror/$folder" "$work/target/$folder"
    done
    sync -f "$work/target"
}
# The reference copies exactly what the program copies: a mirror of the installed folders
# made of hard links to the source files, so that both read the same cached inodes.
make_mirror() {
    (cd "$work/target" && find "${installed[@]}" -type f 2>/dev/null || true) | python3 -c '
import os, sys
source, ppd, mirror = sys.argv[1:4]
roots = {"ICCProFile": source + "/ICCProfile", "Density": source + "/density", "PPD": ppd}
for line in sys.stdin:
    path = line.rstrip("\n")
    top, _, rest = path.partition("/")
    origin = roots[top] + "/" + rest if top in roots else source + "/" + path
    os.makedirs(os.path.dirname(mirror + "/" + path), exist_ok=True)
    os.link(origin, mirror + "/" + path)
' "$src/source" "$ppd_dir" "$src/mirror"
}
check_installed() {  # KIND: the installed folders equal the mirror
    for folder in "${installed[@]}"; do
        [[ -e $src/mirror/$folder ]] || continue
        diff -r "$src/mirror/$folder" "$work/target/$folder" >/dev/null ||
            { echo "bench_scale: $1 installed a $folder that differs from the source" >&2; exit 1; }
    done
}

echo "bench_scale: sets ${sizes[*]}, $rounds round(s); source on $(df --output=fstype "$source_tmp" |
    tail -1), destination on $(df --output=fstype "$dest_tmp" | tail -1)"
results=()
for sets in "${sizes[@]}"; do
    setup "$sets"
    clean
    run_lists
    make_mirror
    check_installed lists
    clean
    run_selection
    check_installed selection
    folders=$(find "$src/mirror/ICCProFile" "$src/mirror/Density" -mindepth 1 -maxdepth 1 -type d | wc -l)
    files=$(find "$src/mirror" -type f | wc -l)
    lists_ms=() selection_ms=() reference_ms=()
    kinds=(lists selection reference)
    for ((round = 0; round < rounds; round++)); do
        # The order turns each round, so that no side always runs on the warmest cache.
        for ((k = 0; k < 3; k++)); do
            kind=${kinds[$(((k + round) % 3))]}
            clean
            start=$(now)
            "run_$kind"
            elapsed=$((($(now) - start) / 1000000))
            declare -n times="${kind}_ms"
            times+=("$elapsed")
            unset -n times
        done
    done
    l=$(printf '%s\n' "${lists_ms[@]}" | median)
    s=$(printf '%s\n' "${selection_ms[@]}" | median)
    r=$(printf '%s\n' "${reference_ms[@]}" | median)
    printf '%6d sets (%d folders, %d files): lists %d ms, selection %d ms, cp -r + sync %d ms\n' \
        "$sets" "$folders" "$files" "$l" "$s" "$r"
    results+=("$sets $folders $l $s $r")
    cleanup
    work="" src=""
done

printf '%s\n' "${results[@]}" | python3 -c '
import math, sys
rows = [list(map(float, line.split())) for line in sys.stdin if line.strip()]
print("  sets  folders   lists/cp  selection/cp  selection/lists  us/folder lists  selection")
for sets, folders, l, s, r in rows:
    print("%6d %8d %10.2f %13.2f %16.2f %16.1f %10.1f" % (sets, folders, l / r, s / r, s / l,
          1000 * l / folders, 1000 * s / folders))
def slope(column):
    xs = [math.log(row[0]) for row in rows]
    ys = [math.log(max(row[column], 1)) for row in rows]
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    den = sum((x - mx) ** 2 for x in xs)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / den if den else float("nan")
if len(rows) > 1:
    first, last = rows[0], rows[-1]
    print("growth (slope of log time over log sets; 1 = linear): lists %.2f, selection %.2f, "
          "cp -r + sync %.2f" % (slope(2), slope(3), slope(4)))
    for name, column in (("lists", 2), ("selection", 3), ("cp -r + sync", 4)):
        print("time per folder at %d sets / at %d sets: %s %.2f" % (last[0], first[0], name,
              (last[column] / last[1]) / (first[column] / first[1])))
'
