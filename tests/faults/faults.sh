#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fault tests of the copy by registry lists, run against the real program unattended.
#   faults.sh full_disk|unwritable|kill_and_rerun [BIN]
# BIN holds chromaset, chromaset-reg and chromaset-sample-data (default build/bin).
set -uo pipefail
fault=$1
bin=${2:-$(dirname "$0")/../../build/bin}
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in chromaset chromaset-sample-data; do
    [[ -x $bin/$tool ]] || skip "$bin/$tool is not built yet"
done
reg=${CHROMASET_REG:-$bin/chromaset-reg}
[[ -x $reg ]] || skip "the registry tool $reg is not built yet"
export CHROMASET_REG=$reg

work=$(mktemp -d -p "${FAULT_TMP:-/var/tmp}" chromaset-faults-XXXXXX)
mounted=
cleanup() {
    [[ -z $mounted ]] || umount -l "$mounted" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export CHROMASET_HKCU=$work/hkcu.sqlite CHROMASET_HKLM=$work/hklm.sqlite
export CHROMASET_LOG=  # no log: the default one would grow in the user's home
source_dir=$work/source

# Sample data whose lists name every model folder of the source.
make_data() {  # SIZE_MB TARGET
    "$bin/chromaset-sample-data" --source "$source_dir" --target "$2" --size-mb "$1" \
        --registry-script "$work/registry.sh" >/dev/null || fail "sample data"
    sh "$work/registry.sh" >/dev/null || fail "registry script"
    local package install_key list folder names name i
    package=$(grep -o "/v 'PackageID' /t REG_SZ /d '[^']*'" "$work/registry.sh" | sed "s/.*'\(.*\)'$/\1/")
    install_key="HKCU\\Software\\Corvane\\Install\\$package\\Install"
    for list in "INSTALL_ICC_FOLDERNAME ICCProfile" "INSTALL_TRC_FOLDERNAME density"; do
        set -- $list
        names=()
        while IFS= read -r name; do
            case $name in RGB | CMYK | Gray) ;; *) names+=("$name") ;; esac
        done < <(find "$source_dir/$2" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
        "$reg" add "$install_key\\$1" /v NUM /t REG_SZ /d "${#names[@]}" /f >/dev/null
        for i in "${!names[@]}"; do
            "$reg" add "$install_key\\$1" /v "$((i + 1))" /t REG_SZ /d "${names[$i]}" /f >/dev/null
        done
    done
}
run() {  # TARGET: runs the program, output in $work/out
    CHROMASET_UNATTENDED=1 "$bin/chromaset" "$1/" >"$work/out" 2>&1
}

# Every model folder under its final name holds exactly the plain files of its source folder.
check_final_folders() {  # TARGET
    local pair dest_folder source_folder folder name
    for pair in "ICCProFile ICCProfile" "Density density"; do
        set -- $pair
        dest_folder=$target/$1
        source_folder=$source_dir/$2
        [[ -d $dest_folder ]] || continue
        while IFS= read -r folder; do
            name=${folder##*/}
            [[ -d $source_folder/$name ]] || fail "$folder has no source folder"
            diff <(cd "$source_folder/$name" && find . -maxdepth 1 -type f ! -name '.*' | sort) \
                <(cd "$folder" && find . -mindepth 1 | sort) >/dev/null ||
                fail "$folder does not hold the files of its source folder"
            (cd "$source_folder/$name" && find . -maxdepth 1 -type f ! -name '.*' -print0 |
                xargs -0 -I{} cmp -s {} "$folder/{}") || fail "$folder differs from its source"
        done < <(find "$dest_folder" -mindepth 1 -maxdepth 1 -type d ! -name '.*')
    done
}
# After a complete run: every listed folder and every PPD file is there, and nothing hidden
# is left behind.
check_complete() {
    local pair name ppd
    for pair in "ICCProFile ICCProfile" "Density density"; do
        set -- $pair
        while IFS= read -r name; do
            case $name in RGB | CMYK | Gray) continue ;; esac
            [[ -d $target/$1/$name ]] || fail "$target/$1/$name is missing after a complete run"
        done < <(find "$source_dir/$2" -mindepth 1 -maxdepth 1 -type d -printf '%f\n')
    done
    check_final_folders
    ppd=$(find "$source_dir/Install/PPDFolder/English" -mindepth 1 -maxdepth 1 -type d | head -1)
    [[ -z $ppd ]] || diff -r "$ppd" "$target/PPD" >/dev/null || fail "PPD differs from its source"
    local left
    left=$(find "$target/ICCProFile" "$target/Density" "$target/PPD" -name '.*' 2>/dev/null)
    [[ -z $left ]] || fail "hidden entries left behind: $left"
}

case $fault in
full_disk)
    target=$work/small
    mkdir -p "$target"
    mount -t tmpfs -o size=4m tmpfs "$target" 2>/dev/null || skip "mounting a tmpfs is not permitted here"
    mounted=$target
    make_data 30 "$work/target"
    cp -r "$work/target/." "$target/"
    run "$target"
    status=$?
    [[ $status -eq 2 ]] || fail "exit status $status, expected 2: $(cat "$work/out")"
    grep -q "not enough free space" "$work/out" || fail "no free-space message: $(cat "$work/out")"
    grep -qE "MB are needed, .* are free" "$work/out" || fail "the message names no sizes"
    [[ -z $(find "$target/ICCProFile" "$target/Density" -mindepth 1 2>/dev/null) ]] ||
        fail "something was copied: $(find "$target/ICCProFile" "$target/Density" -mindepth 1 | head)"
    ;;
unwritable)
    target=$work/target
    make_data 5 "$target"
    printf 'a file where the folder belongs' >"$target/ICCProFile"
    run "$target"
    status=$?
    [[ $status -eq 2 ]] || fail "exit status $status, expected 2: $(cat "$work/out")"
    grep -q "$target/ICCProFile" "$work/out" || fail "the message names no path: $(cat "$work/out")"
    grep -q "Not a directory" "$work/out" || fail "the message gives no reason: $(cat "$work/out")"
    ;;
kill_and_rerun)
    target=$work/target
    make_data "${FAULT_SIZE_MB:-60}" "$target"
    installed=("ICCProFile" "Density" "PPD" "XML Descriptions")
    clean() { for folder in "${installed[@]}"; do rm -rf "${target:?}/$folder"; done; }
    # How long a whole run takes: kills fall anywhere in it.
    start=$(date +%s%N)
    run "$target" || fail "a plain run failed: $(cat "$work/out")"
    span_us=$((($(date +%s%N) - start) / 1000))
    check_complete
    rounds=${FAULT_KILLS:-20}
    for ((round = 1; round <= rounds; round++)); do
        clean
        CHROMASET_UNATTENDED=1 "$bin/chromaset" "$target/" >/dev/null 2>&1 &
        pid=$!
        delay_us=$(((RANDOM * 32768 + RANDOM) % span_us))
        sleep "$(printf '%d.%06d' $((delay_us / 1000000)) $((delay_us % 1000000)))"
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        check_final_folders
        run "$target" || fail "round $round: the run after the kill failed: $(cat "$work/out")"
        check_complete
        echo "round $round: killed after $((delay_us / 1000)) ms of $((span_us / 1000)) ms; after the rerun the destination equals the source"
    done
    ;;
*) fail "unknown fault $fault" ;;
esac
echo "PASS: $fault"
