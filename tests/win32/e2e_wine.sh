#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End to end under Wine: the real chromaset.exe installs a sample package whose lists the host
# writes with Wine's reg, and the result value is read back from Wine's registry; a run killed
# during the copy leaves no half folder under a final name and "2", the rerun completes with
# "1"; a quorvel.dll or qelinfo.dll planted in the current folder is never loaded.
#   e2e_wine.sh BIN-FOLDER PLANTED-DLL SAMPLE-DATA-TOOL WORK-FOLDER
# Exit 77 (skipped) without Wine or without the native sample-data generator.
set -uo pipefail
bin=$(realpath "$1") planted=$(realpath "$2") sample_tool=$3 work=$(realpath -m "$4")

if ! command -v wine >/dev/null; then
    echo "SKIP: Wine is not installed (apt-get install wine)"
    exit 77
fi
if [[ ! -x $sample_tool ]]; then
    echo "SKIP: no native sample-data generator at $sample_tool (build the release preset)"
    exit 77
fi
export WINEPREFIX=${WINEPREFIX:-$(dirname "$work")/wineprefix} WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
[[ -f $WINEPREFIX/system.reg ]] || wineboot -i >/dev/null 2>&1

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# The Windows form of a path of this machine (Wine's drive Z: is the root).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# `wine reg`, with this machine's paths below the work folder in their Windows form.
reg() {
    local args=() a
    for a in "$@"; do
        [[ $a == "$work"* ]] && a=$(winpath "$a")
        args+=("$a")
    done
    wine reg "${args[@]}" 2>/dev/null | tr -d '\r'
}
install_key='HKCU\Software\Corvane\Install'
result() {
    reg query "$install_key" /v ICCInstallerRetValue | awk '$1 == "ICCInstallerRetValue" { print $3 }'
}

rm -rf "$work"
mkdir -p "$work"
# Large enough that a kill lands during the copy.
"$sample_tool" --source "$work/source" --target "$work/target" --size-mb "${E2E_SIZE_MB:-60}" \
    --registry-script "$work/host.sh" >/dev/null || { echo "FAIL: no sample data"; exit 1; }
cp -r "$work/target" "$work/target-clean"
# The host installer's values, written with Wine's reg: the generated script's calls, each
# path of this machine in its Windows form.
cat >"$work/wine-reg" <<SCRIPT
#!/usr/bin/env bash
args=()
for a in "\$@"; do
    [[ \$a == "$work"* ]] && a="Z:\${a//\//\\\\}"
    args+=("\$a")
done
exec wine reg "\${args[@]}"
SCRIPT
chmod +x "$work/wine-reg"
setUpHost() { CHROMASET_REG=$work/wine-reg sh "$work/host.sh" >/dev/null 2>&1; }

# True when `dest` holds every plain file directly in `src` (hidden ones and subfolders are
# not copied), byte for byte.
sameFiles() {
    local src=$1 dest=$2 file
    for file in "$src"/*; do
        [[ -f $file ]] || continue
        cmp -s "$file" "$dest/${file##*/}" || return 1
    done
}
# Every folder the run made that has its final name is whole: the same files as the
# source's (the target held some folders before; those the run leaves alone).
checkNoHalfFolder() {
    local dest=$1 folder
    for folder in "$dest"/ICCProFile/* "$dest"/Density/*; do
        [[ -d $folder ]] || continue
        local name=${folder##*/} kind=${folder%/*}
        kind=${kind##*/}
        [[ -e $work/target-clean/$kind/$name ]] && continue
        local src=$work/source/ICCProfile/$name
        [[ $kind == Density ]] && src=$work/source/density/$name
        sameFiles "$src" "$folder" || fail "$folder is not whole"
    done
}
stagingLeft() { find "$1" -name '.chromaset-staging-*' 2>/dev/null | wc -l; }

exe=$bin/chromaset.exe
run() { # CWD ARGS... ; the exit status of $exe
    local cwd=$1
    shift
    (cd "$cwd" && CHROMASET_UNATTENDED=1 wine "$exe" "$@" >"$work/run.out" 2>&1)
}
# The ICC folders the run made: those listed, and RGB, CMYK and Gray.
newFolders() {
    comm -13 <(ls "$work/target-clean/ICCProFile" 2>/dev/null | sort) \
        <(ls "$work/target/ICCProFile" 2>/dev/null | sort) | wc -l
}
listed=$(grep -c 'INSTALL_ICC_FOLDERNAME.* /v .[0-9]' "$work/host.sh")

echo "== install by the host's lists"
setUpHost
[[ $(reg query "$install_key" /v PackageID | awk '$1 == "PackageID" { print $3 }') == PHOTO-2026 ]] ||
    fail "the host's values are not in Wine's registry"
run "$work" "$(winpath "$work/target")\\"
status=$?
[[ $status == 0 ]] || fail "the install ended with $status: $(tail -3 "$work/run.out")"
[[ $(result) == 1 ]] || fail "the result value is '$(result)', not 1"
installed=$(newFolders)
[[ $installed -ge $listed ]] || fail "$installed ICC folders installed, fewer than the $listed listed"
checkNoHalfFolder "$work/target"
[[ -f "$work/target/XML Descriptions/photo.xml" ]] || fail "no XML description installed"

echo "== killed during the copy, then run again"
rm -rf "$work/target"
cp -r "$work/target-clean" "$work/target"
setUpHost
(cd "$work" && CHROMASET_UNATTENDED=1 exec wine "$bin/chromaset.exe" "$(winpath "$work/target")\\" \
    >"$work/killed.out" 2>&1) &
pid=$!
killed=no
for _ in $(seq 1 600); do
    if [[ $(stagingLeft "$work/target") -gt 0 ]]; then
        sleep 0.2
        kill -KILL "$pid" 2>/dev/null && killed=yes
        break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
wait "$pid" 2>/dev/null
if [[ $killed == yes ]]; then
    [[ $(result) == 2 ]] || fail "a killed run left the result '$(result)', not 2"
    checkNoHalfFolder "$work/target"
    run "$work" "$(winpath "$work/target")\\"
    status=$?
    [[ $status == 0 ]] || fail "the rerun ended with $status: $(tail -3 "$work/run.out")"
    [[ $(result) == 1 ]] || fail "the rerun left the result '$(result)', not 1"
    checkNoHalfFolder "$work/target"
    installed=$(newFolders)
    [[ $installed -ge $listed ]] || fail "$installed ICC folders after the rerun, fewer than $listed"
    [[ $(stagingLeft "$work/target") == 0 ]] || fail "the rerun left staging entries behind"
else
    fail "the run ended before it could be killed (make E2E_SIZE_MB larger)"
fi

echo "== components planted in the current folder are not loaded"
program=$work/program planted_folder=$work/planted
mkdir -p "$program" "$planted_folder"
cp "$bin/chromaset.exe" "$program/"
exe=$program/chromaset.exe
cp "$planted" "$planted_folder/quorvel.dll"
cp "$planted" "$planted_folder/qelinfo.dll"
export CHROMASET_PLANTED_MARK
CHROMASET_PLANTED_MARK=$(winpath "$work/planted-loaded")
rm -rf "$work/target" && cp -r "$work/target-clean" "$work/target"
setUpHost
# Interactive: the configuration library is asked for the package.
reg add "$install_key\\PHOTO-2026" /v UserPath /d "$work/target" /f >/dev/null
reg add "$install_key" /v PackageID /d NEW-PACKAGE /f >/dev/null
reg add "$install_key\\NEW-PACKAGE" /v UserPath /d "$work/target" /f >/dev/null
run "$planted_folder"
[[ -e $work/planted-loaded ]] && fail "a quorvel.dll in the current folder was loaded"
[[ $(result) == 2 ]] || fail "without its configuration library the run left '$(result)', not 2"
# Tree mode: the model-information library is asked for the models.
setUpHost
for list in INSTALL_ICC_FOLDERNAME INSTALL_TRC_FOLDERNAME; do
    reg delete "$install_key\\PHOTO-2026\\Install\\$list" /f >/dev/null
    reg add "$install_key\\PHOTO-2026\\Install\\$list" /v NUM /d 1 /f >/dev/null
    reg add "$install_key\\PHOTO-2026\\Install\\$list" /v 1 /d ALL /f >/dev/null
done
run "$planted_folder" "$(winpath "$work/target")\\"
[[ -e $work/planted-loaded ]] && fail "a qelinfo.dll in the current folder was loaded"
[[ $(result) == 2 ]] || fail "without its model library the run left '$(result)', not 2"
# The same DLL beside the program is loaded: the mark would show it.
cp "$planted" "$program/qelinfo.dll"
run "$planted_folder" "$(winpath "$work/target")\\"
[[ -e $work/planted-loaded ]] || fail "the control failed: a qelinfo.dll beside the program left no mark"

if [[ $failures -gt 0 ]]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all end-to-end cases passed"
