#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fault campaign against the real program, run unattended on generated sample data with hives
# of its own: random SIGKILLs across every kind of installation followed by a rerun and a
# byte comparison, concurrent runs on one destination and one hive, a disk that fills up at a
# random moment, a destination with little spare room after a kill, a destination made
# read-only during the run, the registry tool killed during a large import, and interactive
# runs that register a new package: killed while they register, and two at once.
#
#   campaign.sh [--full] [--bin DIR] [--seed N] [--jobs N] [--scenarios A,B,...] [--strict]
#               [--keep]
#
#   --full       the full size (hundreds of kills, larger data); the default is the bounded
#                size that CI runs in a few minutes
#   --bin DIR    where chromaset, chromaset-reg and chromaset-sample-data are (build/bin)
#   --seed N     seed of the random choices (kill moments, selections); printed at the start
#   --jobs N     scenarios run side by side (default: the number of cores, at most 4)
#   --scenarios  a comma-separated subset of: kill_lists kill_colour_space kill_xml kill_tree
#                concurrent disk_full little_room read_only import_kill kill_register
#                concurrent_register
#   --strict     count the known faults (listed below) as losses too
#   --keep       keep the work folder (its path is printed)
#
# Every run after a fault must end with the destination equal, byte for byte, to what the
# source and the lists name, and no folder under its final name may ever be partial. The
# figures at the end give kills, runs and losses per scenario. Exit status: 0 without a loss,
# 1 with one, 77 when nothing was lost but a scenario could not run here (it says why).
set -uo pipefail
export LC_ALL=C

# Faults of the program that are known and not mended yet. A check that meets one counts it
# as an expected failure, not a loss; --strict counts it as a loss. Each entry: TAG and what
# it is.
declare -A KNOWN_FAULTS=()
# The scenarios where each known fault can show.
declare -A KNOWN_FAULT_SCENARIOS=()

full=0 seed=$(((RANDOM << 15) | RANDOM)) jobs= strict=0 keep=0 scenarios=
bin=$(dirname "$0")/../../build/bin
while (($#)); do
    case $1 in
    --full) full=1 ;;
    --bin) bin=$2 && shift ;;
    --seed) seed=$2 && shift ;;
    --jobs) jobs=$2 && shift ;;
    --scenarios) scenarios=$2 && shift ;;
    --strict) strict=1 ;;
    --keep) keep=1 ;;
    --help) sed -n '2,/^set -uo/{/^set -uo/d;s/^# \{0,1\}//;p}' "$0" && exit 0 ;;
    *) echo "campaign.sh: unknown option $1" >&2 && exit 2 ;;
    esac
    shift
done
all_scenarios=(kill_lists kill_colour_space kill_xml kill_tree concurrent disk_full little_room
    read_only import_kill kill_register concurrent_register)
if [[ -z $scenarios ]]; then
    selected=("${all_scenarios[@]}")
else
    IFS=, read -ra selected <<<"$scenarios"
    for s in "${selected[@]}"; do
        [[ " ${all_scenarios[*]} " == *" $s "* ]] || { echo "campaign.sh: unknown scenario $s" >&2 && exit 2; }
    done
fi
if [[ -z $jobs ]]; then
    jobs=$(nproc 2>/dev/null || echo 2)
    ((jobs > 4)) && jobs=4
fi

for tool in chromaset chromaset-reg chromaset-sample-data; do
    [[ -x $bin/$tool ]] || { echo "SKIP: $bin/$tool is not built" && exit 77; }
done
bin=$(cd "$bin" && pwd)
reg=$bin/chromaset-reg
export CHROMASET_REG=$reg
unset CHROMASET_SELECT CHROMASET_CODEPAGE DISPLAY WAYLAND_DISPLAY
export CHROMASET_LOG=  # no log: the default one would grow in the user's home

# Sizes: data in MB of the generator, rounds per scenario, values per hive of the import.
if ((full)); then
    size_mb=200 kill_rounds=140 colour_rounds=70 xml_rounds=70 tree_rounds=60
    concurrent_rounds=10 disk_rounds=30 room_rounds=20 ro_rounds=20 import_rounds=60
    import_values=40000 register_rounds=100 register_pairs=25 run_timeout=600
else
    size_mb=24 kill_rounds=40 colour_rounds=20 xml_rounds=20 tree_rounds=20
    concurrent_rounds=4 disk_rounds=10 room_rounds=8 ro_rounds=8 import_rounds=20
    import_values=4000 register_rounds=16 register_pairs=5 run_timeout=120
fi

work=$(mktemp -d -p "${CAMPAIGN_TMP:-/var/tmp}" chromaset-campaign-XXXXXX)
cleanup() {
    local m
    # Mounts of every scenario, innermost first.
    while IFS= read -r m; do umount -l "$m" 2>/dev/null; done < <(cat "$work"/*/mounts 2>/dev/null | sort -r)
    if ((keep)); then
        echo "work folder kept: $work"
    else
        # An interrupted read-only round may have left the immutable attribute.
        command -v chattr >/dev/null && chattr -R -i "$work" 2>/dev/null
        rm -rf "$work"
    fi
}
trap cleanup EXIT
# Interrupted (a test timeout, Ctrl-C): the scenarios' processes end too, then the cleanup.
scenario_pids=()
trap 'trap "" INT TERM; kill "${scenario_pids[@]}" 2>/dev/null; wait; exit 130' INT TERM

echo "campaign: $( ((full)) && echo full || echo bounded) size, seed $seed, $jobs jobs, scenarios: ${selected[*]}"

# ---------------------------------------------------------------------------------------------
# Helpers shared by the scenarios. Each scenario runs in a subshell of its own with its own
# folder $dir, hives, sample data and counters.

# Counters of the scenario, written to $dir/figures when it ends.
kills=0 runs=0 losses=0 expected=0 state=ran note=
declare -A known_seen=()

log() { echo "[$scenario] $*" >>"$dir/log"; }
loss() {  # WHAT: a loss, with what was found
    losses=$((losses + 1))
    echo "LOSS [$scenario${round:+ round $round}]: $*" | tee -a "$dir/log" >>"$dir/losses"
}
known() {  # TAG WHAT: a known fault met; a loss under --strict
    if ((strict)); then
        loss "known fault $1: $2"
    else
        expected=$((expected + 1))
        known_seen[$1]=$((${known_seen[$1]:-0} + 1))
        log "expected failure ($1): $2"
    fi
}
finish() {
    local tags=
    for tag in "${!known_seen[@]}"; do tags+="$tag=${known_seen[$tag]} "; done
    printf '%s\x1f%s\x1f%s\x1f%s\x1f%s\x1f%s\x1f%s\n' "$kills" "$runs" "$losses" "$expected" "$state" \
        "$note" "$tags" >"$dir/figures"
}
# Sets $rnd to a random number 0..N-1 (N up to 2^30). No subshell, so that the seed gives
# the same sequence of choices.
rand_below() {  # N
    rnd=$((((RANDOM << 15) | RANDOM) % $1))
}
sleep_us() {
    sleep "$(printf '%d.%06d' $(($1 / 1000000)) $(($1 % 1000000)))"
}
now_us() { echo $(($(date +%s%N) / 1000)); }

# The source, the target application and the registry of the sample data; more options of
# the generator may follow.
make_data() {  # SIZE_MB [OPTIONS...]
    source_dir=$dir/source target=$dir/target
    local size=$1
    shift
    "$bin/chromaset-sample-data" --source "$source_dir" --target "$target" --size-mb "$size" \
        --seed "$((seed % 100000 + 1))" --registry-script "$dir/registry.sh" "$@" >/dev/null ||
        { loss "the sample data could not be written" && return 1; }
    package=$(grep -o "/v 'PackageID' /t REG_SZ /d '[^']*'" "$dir/registry.sh" | sed "s/.*'\(.*\)'$/\1/")
    ppd_folder=$(grep -o "/v 'INSTALL_PPD_FOLDER' /t REG_SZ /d '[^']*'" "$dir/registry.sh" | sed "s/.*'\(.*\)'$/\1/")
    install_key="HKCU\\Software\\Corvane\\Install"
    package_key="$install_key\\$package\\Install"
}

# The program and the registry tool run as this command prefix: empty, or an unprivileged
# user where a scenario needs permission bits to hold.
run_as=()
reg_set() {  # KEY NAME DATA
    "${run_as[@]}" "$reg" add "$1" /v "$2" /t REG_SZ /d "$3" /f >/dev/null
}
set_list() {  # LIST ENTRIES...: a package list with exactly these entries
    local list=$1 i=0
    shift
    "${run_as[@]}" "$reg" delete "$package_key\\$list" /f >/dev/null 2>&1
    reg_set "$package_key\\$list" NUM "$#"
    for entry in "$@"; do
        i=$((i + 1))
        reg_set "$package_key\\$list" "$i" "$entry"
    done
}
model_folders() {  # SOURCE-SUBFOLDER: the model folders of the source, colour spaces left out
    find "$source_dir/$1" -mindepth 1 -maxdepth 1 -type d ! -name '.*' -printf '%f\n' |
        grep -vxE 'RGB|CMYK|Gray' | sort
}
xml_names=(photo.xml fineart.xml)

# The registry of one kind of installation; hives from scratch.
set_up_registry() {  # lists|colour|xml|xml_all|tree
    rm -f "$CHROMASET_HKCU"* "$CHROMASET_HKLM"*
    sh "$dir/registry.sh" >/dev/null || { loss "the registry script failed" && return 1; }
    local icc=() trc=() name
    case $1 in
    lists)
        while IFS= read -r name; do icc+=("$name"); done < <(model_folders ICCProfile)
        while IFS= read -r name; do trc+=("$name"); done < <(model_folders density)
        set_list INSTALL_ICC_FOLDERNAME "${icc[@]}"
        set_list INSTALL_TRC_FOLDERNAME "${trc[@]}"
        ;;
    colour | xml | xml_all)
        reg_set "$install_key" isInstLaunchICC 1
        set_list INSTALL_ICC_FOLDERNAME
        set_list INSTALL_TRC_FOLDERNAME
        [[ $1 == xml_all ]] && set_list INSTALL_XML_FILENAME ALL
        ;;
    tree)
        set_list INSTALL_ICC_FOLDERNAME ALL
        set_list INSTALL_TRC_FOLDERNAME ALL
        ;;
    esac
    return 0
}

# The values of a key of the target's configuration, in file order.
configured() {  # KEY
    sed -n "s/^$1=//p" "$target/Program/Pigmenta.dll" | tr -d '\r'
}

# Plain files of a source folder, as the program copies them: no hidden entries, no folders.
copy_plain_files() {  # FROM TO
    mkdir -p "$2"
    find "$1" -mindepth 1 -maxdepth 1 -type f ! -name '.*' -exec cp --reflink=auto -p -t "$2" {} +
}

# The reference tree: what the destination must hold after a complete run, built from the
# source by the campaign's own rules. $dir/ref/<installed folder>/...; $dir/ref.partial names
# the installed folders whose completeness is not checked (only what is there).
build_reference() {  # lists|colour|xml|xml_all|tree [SELECTED-MODEL-FILES...]
    local kind=$1 name
    shift
    rm -rf "$dir/ref" && mkdir -p "$dir/ref/ICCProFile" "$dir/ref/Density" "$dir/ref/PPD" \
        "$dir/ref/XML Descriptions"
    : >"$dir/ref.partial"
    for name in RGB CMYK Gray; do
        [[ -d $source_dir/ICCProfile/$name ]] &&
            copy_plain_files "$source_dir/ICCProfile/$name" "$dir/ref/ICCProFile/$name"
    done
    local xml_source="$source_dir/XML Descriptions"
    if [[ $kind == xml_all ]]; then
        copy_plain_files "$xml_source" "$dir/ref/XML Descriptions"
    else
        for name in "${xml_names[@]}"; do
            [[ -f $xml_source/$name ]] && cp -p "$xml_source/$name" "$dir/ref/XML Descriptions/"
        done
    fi
    local ppd_source="$source_dir/Install/PPDFolder/English/$ppd_folder"
    case $kind in
    named)
        # The folders the target's configuration names; a new package has no PPD folder.
        while IFS= read -r name; do
            copy_plain_files "$source_dir/ICCProfile/$name" "$dir/ref/ICCProFile/$name"
        done < <(configured INSTALL_ICC_FOLDERNAME)
        while IFS= read -r name; do
            copy_plain_files "$source_dir/density/$name" "$dir/ref/Density/$name"
        done < <(configured INSTALL_TRC_FOLDERNAME)
        ;;
    lists)
        while IFS= read -r name; do
            copy_plain_files "$source_dir/ICCProfile/$name" "$dir/ref/ICCProFile/$name"
        done < <(model_folders ICCProfile)
        while IFS= read -r name; do
            copy_plain_files "$source_dir/density/$name" "$dir/ref/Density/$name"
        done < <(model_folders density)
        copy_plain_files "$ppd_source" "$dir/ref/PPD"
        ;;
    tree)
        # The ICC and density folders of every set of the selected models that the source
        # holds. Which PPD files a selection installs is checked only for what is there.
        local model_file kind_ icc_folder density_folder
        for model_file in "$@"; do
            while IFS=$'\t' read -r kind_ _ icc_folder density_folder _; do
                [[ $kind_ == set ]] || continue
                [[ -n $icc_folder && -d $source_dir/ICCProfile/$icc_folder ]] &&
                    copy_plain_files "$source_dir/ICCProfile/$icc_folder" "$dir/ref/ICCProFile/$icc_folder"
                [[ -n $density_folder && -d $source_dir/density/$density_folder ]] &&
                    copy_plain_files "$source_dir/density/$density_folder" "$dir/ref/Density/$density_folder"
            done <"$model_file"
        done
        copy_plain_files "$ppd_source" "$dir/ref/PPD"
        echo PPD >>"$dir/ref.partial"
        ;;
    esac
    return 0
}

installed_folders=("ICCProFile" "Density" "PPD" "XML Descriptions")
clean_target() {
    local folder
    for folder in "${installed_folders[@]}"; do rm -rf "${target:?}/$folder"; done
}

# Compares the destination with the reference tree.
#   compare_destination after_kill: what is there must be whole (no partial folder, no
#       changed byte); missing folders and files and hidden entries at the top are allowed.
#   compare_destination complete: the destination equals the reference, and nothing hidden is
#       left behind.
compare_destination() {
    local mode=$1 folder line rel name bad=0 top
    for folder in "${installed_folders[@]}"; do
        local ref=$dir/ref/$folder dest=$target/$folder
        local partial=0
        grep -qxF "$folder" "$dir/ref.partial" && partial=1
        if [[ ! -d $dest ]]; then
            if [[ $mode == complete && $partial == 0 && -n $(ls -A "$ref") ]]; then
                loss "$dest is missing after a complete run" && bad=1
            fi
            continue
        fi
        while IFS= read -r line; do
            case $line in
            "Only in $ref"*)
                rel=${line#"Only in $ref"} rel=${rel%%: *} name=${line#*: }
                if [[ -n $rel ]]; then
                    loss "partial folder: $dest$rel lacks $name" && bad=1
                elif [[ $mode == complete && $partial == 0 ]]; then
                    loss "$dest/$name is missing after a complete run" && bad=1
                fi
                ;;
            "Only in $dest"*)
                rel=${line#"Only in $dest"} rel=${rel%%: *} name=${line#*: }
                if [[ -n $rel ]]; then
                    loss "folder under its final name holds what its source lacks: $dest$rel/$name" && bad=1
                elif [[ $name != .* ]]; then
                    [[ $partial == 1 ]] || { loss "$dest/$name is not in the source" && bad=1; }
                elif [[ $mode == complete ]]; then
                    # Staging, lock files and replacement temporaries of a killed run go
                    # before a complete run ends.
                    loss "left behind after a complete run: $dest/$name" && bad=1
                fi
                ;;
            "Files "*" differ")
                loss "bytes differ: ${line#Files }" && bad=1
                ;;
            *)
                loss "$line" && bad=1
                ;;
            esac
        done < <(diff -rq "$ref" "$dest" 2>&1)
    done
    return $bad
}

# The hive files open and the result value reads; prints the value.
result_value() {
    "${run_as[@]}" "$reg" query "$install_key" /v ICCInstallerRetValue 2>&1 |
        awk '$1 == "ICCInstallerRetValue" { print $NF; found = 1 } END { exit !found }'
}
check_hives() {  # CONTEXT [KEY]
    local hive
    if ! "${run_as[@]}" "$reg" query "${2:-$install_key}" >/dev/null 2>"$dir/hive.err"; then
        loss "$1: the user hive does not open: $(head -c 300 "$dir/hive.err")" && return 1
    fi
    if command -v sqlite3 >/dev/null; then
        for hive in "$CHROMASET_HKCU" "$CHROMASET_HKLM"; do
            [[ -f $hive ]] || continue
            local check
            check=$("${run_as[@]}" sqlite3 "$hive" 'PRAGMA integrity_check' 2>&1)
            [[ $check == ok ]] || { loss "$1: $hive fails its integrity check: $check" && return 1; }
        done
    fi
    return 0
}

# A message the program showed (standard error), progress lines left out.
has_message() {  # FILE
    grep -v -E '^Chromaset: [0-9]+% ' "$1" | grep -q .
}

# One run to its end; sets $status. Counted in $runs. A run that outlives its time is a hang.
run_program() {  # OUT-FILE
    runs=$((runs + 1))
    CHROMASET_UNATTENDED=1 timeout -s KILL "$run_timeout" "${run_as[@]}" "$bin/chromaset" \
        "$target/" >"$1.stdout" 2>"$1" </dev/null
    status=$?
    ((status == 137)) && loss "the run hung for ${run_timeout}s and was killed"
    return 0
}
# A run that must install everything: exit 0, result "1", destination equal to the source.
run_complete() {  # CONTEXT
    run_program "$dir/out"
    check_complete_run "$1"
}
check_complete_run() {  # CONTEXT: the checks of run_complete on the run just made
    if ((status != 0)); then
        loss "$1: exit status $status: $(head -c 600 "$dir/out")"
        return 1
    fi
    local value
    value=$(result_value)
    [[ $value == 1 ]] || { loss "$1: exit 0 but the result value is \"$value\"" && return 1; }
    compare_destination complete
}
# The outcome of a run that was allowed to fail: exit 0 with "1", or exit 2 with "2" and a
# message.
check_outcome() {  # CONTEXT
    local value
    value=$(result_value)
    case $status in
    0) [[ $value == 1 ]] || loss "$1: exit 0 but the result value is \"$value\"" ;;
    2)
        [[ $value == 2 ]] || loss "$1: exit 2 but the result value is \"$value\""
        has_message "$dir/out" || loss "$1: exit 2 without a message"
        log "message: $(grep -v -E '^Chromaset: [0-9]+% ' "$dir/out" | head -c 400)"
        ;;
    137) ;;
    *) loss "$1: exit status $status: $(head -c 600 "$dir/out")" ;;
    esac
}

# Starts the program in the background and kills it after DELAY microseconds; counts a kill
# when the process was still running.
start_and_kill() {  # DELAY-US
    runs=$((runs + 1))
    CHROMASET_UNATTENDED=1 "$bin/chromaset" "$target/" >/dev/null 2>&1 </dev/null &
    local pid=$!
    sleep_us "$1"
    if kill -KILL "$pid" 2>/dev/null; then
        kills=$((kills + 1))
        killed=1
    else
        killed=0
    fi
    wait "$pid" 2>/dev/null
}

# How long a complete run takes, in microseconds (at least 5 ms); the run must succeed.
measure_span() {
    local start try
    span_us=
    # The shorter of two runs: the first may meet a cold cache.
    for try in 1 2; do
        clean_target
        start=$(now_us)
        run_program "$dir/out"
        start=$(($(now_us) - start))
        check_complete_run "a plain run" || return 1
        [[ -z $span_us ]] || ((start < span_us)) && span_us=$start
    done
    ((span_us < 5000)) && span_us=5000
    log "a complete run takes $((span_us / 1000)) ms"
    return 0
}

# Makes the files of a source folder larger, so that kills fall inside their copies.
pad_folder() {  # FOLDER BYTES-IN-ALL FILES
    local i
    for ((i = 1; i <= $3; i++)); do
        head -c "$(($2 / $3))" /dev/urandom >"$1/padding $i.icc"
    done
}
pad_files() {  # BYTES-EACH FILES...
    local bytes=$1 file
    shift
    for file in "$@"; do head -c "$bytes" /dev/urandom >>"$file"; done
}

# ---------------------------------------------------------------------------------------------
# Kills across one kind of installation: each round starts from an empty destination, kills
# the run at a random moment (and, one round in three, the rerun too), checks what is there,
# reruns and compares.
kill_campaign() {  # KIND ROUNDS
    local kind=$1 rounds=$2 delay
    measure_span || return
    for ((round = 1; round <= rounds; round++)); do
        clean_target
        rand_below $((span_us * 11 / 10)) && delay=$rnd
        start_and_kill "$delay"
        check_hives "after a kill at $((delay / 1000)) ms" || continue
        compare_destination after_kill
        rand_below 3
        if ((rnd == 0)); then
            rand_below "$span_us" && delay=$rnd
            start_and_kill "$delay"
            check_hives "after a second kill" || continue
            compare_destination after_kill
        fi
        run_complete "the rerun after a kill at $((delay / 1000)) ms"
    done
    round=
}

scenario_kill_lists() {
    make_data "$size_mb" || return
    set_up_registry lists && build_reference lists || return
    kill_campaign lists "$kill_rounds"
}

scenario_kill_colour_space() {
    make_data "$size_mb" || return
    local space
    for space in RGB CMYK Gray; do
        pad_folder "$source_dir/ICCProfile/$space" $((size_mb * 1000000 / 6)) 6
    done
    set_up_registry colour && build_reference colour || return
    kill_campaign colour "$colour_rounds"
}

scenario_kill_xml() {
    make_data "$size_mb" || return
    local xml=("$source_dir/XML Descriptions"/*.xml)
    pad_files $((size_mb * 1000000 / 2 / ${#xml[@]})) "${xml[@]}"
    # Half of the rounds with the named files, half with "ALL" (every file of the folder).
    local kind
    for kind in xml xml_all; do
        set_up_registry $kind && build_reference $kind || return
        kill_campaign $kind $(((xml_rounds + 1) / 2))
    done
}

# The copy by tree selection: both lists "ALL", the sets CHROMASET_SELECT names. While the
# program ends that flow as not available, the scenario says so and counts nothing.
scenario_kill_tree() {
    make_data "$size_mb" || return
    set_up_registry tree || return
    local models=("$target/OutputDrivers"/*.qel) chosen=() selection= model_file name
    # Every second model, all of its sets.
    local i
    for i in "${!models[@]}"; do
        ((i % 2 == 0)) || continue
        chosen+=("${models[$i]}")
        name=$(head -n 1 "${models[$i]}" | cut -f 2 | tr -d '\r')
        selection+="$name"$'\t*\n'
    done
    export CHROMASET_SELECT=$selection
    build_reference tree "${chosen[@]}" || return
    clean_target
    run_program "$dir/out"
    if grep -q "not available in this version" "$dir/out"; then
        state=unavailable note="the program ends the tree flow as not available in this version"
        log "$note: $(head -c 300 "$dir/out")"
        [[ $(result_value) == 2 && $status == 2 ]] ||
            loss "the flow that is not available ended with exit $status and result \"$(result_value)\""
        return
    fi
    kill_campaign tree "$tree_rounds"
}

# 2 and 4 runs at once on one destination and one hive.
scenario_concurrent() {
    make_data "$size_mb" || return
    set_up_registry lists && build_reference lists || return
    local width r k pids succeeded
    for width in 2 4; do
        for ((r = 1; r <= concurrent_rounds; r++)); do
            round="$width at once, $r"
            clean_target
            pids=()
            for ((k = 1; k <= width; k++)); do
                runs=$((runs + 1))
                CHROMASET_UNATTENDED=1 timeout -s KILL "$run_timeout" "$bin/chromaset" "$target/" \
                    >/dev/null 2>"$dir/out.$k" </dev/null &
                pids+=($!)
            done
            succeeded=0
            for ((k = 1; k <= width; k++)); do
                wait "${pids[$((k - 1))]}"
                status=$?
                case $status in
                0) succeeded=$((succeeded + 1)) ;;
                2) has_message "$dir/out.$k" || loss "run $k of $width ended 2 without a message" ;;
                137) loss "run $k of $width hung for ${run_timeout}s" ;;
                *) loss "run $k of $width: exit status $status: $(head -c 600 "$dir/out.$k")" ;;
                esac
            done
            check_hives "after $width runs at once" || continue
            local value
            value=$(result_value)
            [[ $value == 1 || $value == 2 ]] || loss "the result value is \"$value\" after $width runs at once"
            if ((succeeded > 0)); then
                compare_destination complete
            else
                log "none of the $width runs succeeded: $(cat "$dir"/out.* | head -c 600)"
                compare_destination after_kill
                run_complete "a run after $width failed runs at once"
            fi
        done
    done
    round=
}

# Interactive runs that register a new package: started without a folder from the source's
# Install folder, the proposed folder (the host package's UserPath) taken as chosen, the
# package the target's configuration names not registered yet.
set_up_interactive() {
    # Long lists, so that a registration takes long enough for kills and a second run to meet
    # it: every model folder of the source, four times over.
    local config=$target/Program/Pigmenta.dll name copy
    {
        grep -v -E '^INSTALL_(ICC|TRC)_FOLDERNAME=' "$config"
        for copy in 1 2 3 4; do
            while IFS= read -r name; do echo "INSTALL_ICC_FOLDERNAME=$name"; done < <(model_folders ICCProfile)
        done
        for copy in 1 2 3 4; do
            while IFS= read -r name; do echo "INSTALL_TRC_FOLDERNAME=$name"; done < <(model_folders density)
        done
    } >"$dir/config" && mv "$dir/config" "$config"
    rm -f "$CHROMASET_HKCU"* "$CHROMASET_HKLM"*
    sh "$dir/registry.sh" >/dev/null || { loss "the registry script failed" && return 1; }
    reg_set "$install_key\\HOST" UserPath "$target"
    forget_package
}
# The package unknown again; a run that found it registered made it the host's package.
forget_package() {
    "$reg" delete "$install_key\\$package" /f >/dev/null 2>&1
    reg_set "$install_key" PackageID HOST
    return 0
}
# In the background, $pid the program itself (so that a kill reaches it), or with a time
# limit, $pid the limit's process.
start_interactive() {  # OUTPUT [TIMEOUT]
    runs=$((runs + 1))
    local limit=()
    [[ -n ${2:-} ]] && limit=(timeout -s KILL "$2")
    (cd "$source_dir/Install" && CHROMASET_UNATTENDED=1 exec "${limit[@]}" "$bin/chromaset" \
        >/dev/null 2>"$1" </dev/null) &
    pid=$!
}
run_interactive() {  # OUTPUT: to its end; sets $status
    start_interactive "$1" "$run_timeout"
    wait "$pid"
    status=$?
    ((status == 137)) && loss "an interactive run hung for ${run_timeout}s and was killed"
    return 0
}
# The package as the registry holds it: "none", "whole" (its lists exactly as the complete
# registration wrote them, $dir/lists.ref) or "part".
registration_state() {
    if ! "$reg" query "$install_key\\$package" >/dev/null 2>"$dir/query.err"; then
        if grep -q "Unable to find" "$dir/query.err"; then echo none; else echo "unreadable: $(head -c 200 "$dir/query.err")"; fi
        return
    fi
    "$reg" export "$install_key\\$package\\Install" "$dir/lists.now" /y >/dev/null 2>&1
    if cmp -s "$dir/lists.now" "$dir/lists.ref"; then echo whole; else echo part; fi
}
# A complete interactive run from a new package: exit 0, "1", the lists whole, the
# destination equal to the reference.
check_interactive_complete() {  # CONTEXT
    check_complete_run "$1" || return 1
    local registered
    registered=$(registration_state)
    [[ $registered == whole ]] || { loss "$1: the package's lists are $registered: $(head -c 400 "$dir/lists.now")" && return 1; }
    return 0
}
# No folder named after a missing entry ("-1").
check_no_missing_entry_folder() {  # CONTEXT
    local folder
    for folder in ICCProFile Density; do
        [[ -e $target/$folder/-1 ]] && loss "$1: $target/$folder/-1 was made for a missing list entry"
    done
    return 0
}
# When a run registers its package, in milliseconds from its start: from the log line that
# says the folder picker opens ($reg_from_ms) to the one that says the package is registered
# ($reg_to_ms).
registration_ms() {
    local started from to
    rm -f "$dir/register.log"
    started=$(now_us)
    CHROMASET_LOG=$dir/register.log run_interactive "$dir/out"
    from=$(sed -n 's/^\(.\{23\}\) picker: .*$/\1/p' "$dir/register.log" | head -n 1)
    to=$(sed -n 's/^\(.\{23\}\) registry: package .* registered$/\1/p' "$dir/register.log" | head -n 1)
    [[ -n $from && -n $to ]] || { loss "a plain interactive run registered no package: $(head -c 400 "$dir/out")" && return 1; }
    reg_from_ms=$(($(date -d "$from" +%s%3N) - started / 1000))
    reg_to_ms=$(($(date -d "$to" +%s%3N) - started / 1000))
    ((reg_from_ms < 0)) && reg_from_ms=0
    ((reg_to_ms <= reg_from_ms)) && reg_to_ms=$((reg_from_ms + 1))
    return 0
}

# What the registration cases share: data with named lists, a complete interactive run whose
# registered lists are the reference ($dir/lists.ref), and when a run registers the package
# ($reg_from_ms to $reg_to_ms, from registration_ms). Leaves the package unknown and the
# destination clean.
prepare_registration() {
    make_data "$size_mb" --named-lists || return
    set_up_interactive && build_reference named || return
    clean_target
    run_interactive "$dir/out"
    check_complete_run "a plain interactive run" || return
    "$reg" export "$install_key\\$package\\Install" "$dir/lists.ref" /y >/dev/null ||
        { loss "the registered lists cannot be exported" && return; }
    forget_package && clean_target
    registration_ms || return
    forget_package && clean_target
}

# Kills while an interactive run registers a new package. After each kill the package is
# registered whole or not at all, nothing under a final name is partial, and a rerun
# registers it (when it is not) and installs everything its lists name.
scenario_kill_register() {
    prepare_registration || return
    local span_start span
    span_start=$(now_us)
    run_interactive "$dir/out"
    span=$(($(now_us) - span_start))
    log "a complete interactive run takes $((span / 1000)) ms, the package is registered from $reg_from_ms to $reg_to_ms ms"
    local delay state counts_none=0 counts_whole=0
    for ((round = 1; round <= register_rounds; round++)); do
        forget_package && clean_target
        # Three rounds in four while the package registers (a few milliseconds either side),
        # the others anywhere in the run.
        rand_below 4
        if ((rnd > 0)); then
            rand_below $(((reg_to_ms - reg_from_ms + 6) * 1000))
            delay=$(((reg_from_ms - 3) * 1000 + rnd))
            ((delay < 0)) && delay=0
        else
            rand_below $((span * 11 / 10)) && delay=$rnd
        fi
        start_interactive /dev/null
        sleep_us "$delay"
        kill -KILL "$pid" 2>/dev/null && kills=$((kills + 1))
        wait "$pid" 2>/dev/null
        check_hives "after a kill at $((delay / 1000)) ms" || continue
        state=$(registration_state)
        log "kill at $((delay / 1000)) ms: the package is registered: $state"
        case $state in
        none) counts_none=$((counts_none + 1)) ;;
        whole) counts_whole=$((counts_whole + 1)) ;;
        *) loss "after a kill at $((delay / 1000)) ms the package is registered in $state: $(head -c 400 "$dir/lists.now")" ;;
        esac
        compare_destination after_kill
        check_no_missing_entry_folder "after a kill at $((delay / 1000)) ms"
        run_interactive "$dir/out"
        check_interactive_complete "the rerun after a kill at $((delay / 1000)) ms"
        check_no_missing_entry_folder "the rerun after a kill at $((delay / 1000)) ms"
    done
    round=
    note="kills left the package unregistered $counts_none times, registered whole $counts_whole times"
}

# Two interactive runs at once, both registering the same new package into one hive and
# installing into one destination, the second started while the first registers. Neither may read a list the other is writing: the lists
# end whole, no folder is made for a missing entry, and the destination is complete.
scenario_concurrent_register() {
    prepare_registration || return
    log "the package is registered from $reg_from_ms to $reg_to_ms ms"
    local r k pids succeeded offset
    for ((r = 1; r <= register_pairs; r++)); do
        round="2 registering at once, $r"
        forget_package && clean_target
        pids=()
        # The second starts while the first registers, so that it looks the package up then.
        rand_below $(((reg_to_ms - reg_from_ms + 2) * 1000)) && offset=$rnd
        for k in 1 2; do
            ((k == 2)) && sleep_us "$offset"
            start_interactive "$dir/out.$k" "$run_timeout"
            pids+=("$pid")
        done
        succeeded=0
        for k in 1 2; do
            wait "${pids[$((k - 1))]}"
            status=$?
            case $status in
            0) succeeded=$((succeeded + 1)) ;;
            2) has_message "$dir/out.$k" || loss "run $k of 2 ended 2 without a message" ;;
            137) loss "run $k of 2 hung for ${run_timeout}s" ;;
            *) loss "run $k of 2: exit status $status: $(head -c 600 "$dir/out.$k")" ;;
            esac
            # A list read while the other run wrote it has entries missing below "NUM".
            grep -q 'warning: .* list entry' "$dir/out.$k" &&
                loss "run $k of 2 read a list the other was writing: $(grep -m 1 'warning: ' "$dir/out.$k" | head -c 300)"
        done
        check_hives "after 2 registrations at once" || continue
        local registered
        registered=$(registration_state)
        [[ $registered == whole ]] || loss "after 2 registrations at once the package's lists are $registered: $(head -c 400 "$dir/lists.now")"
        check_no_missing_entry_folder "after 2 registrations at once"
        if ((succeeded > 0)); then
            compare_destination complete
        else
            log "neither run succeeded: $(cat "$dir"/out.* | head -c 600)"
            compare_destination after_kill
            run_interactive "$dir/out"
            check_interactive_complete "a run after 2 failed registrations at once"
        fi
    done
    round=
}

# A destination on a file system of its own, SIZE bytes. Sets $target to it.
mount_small_target() {  # BYTES
    local mnt=$dir/small
    if [[ -d $mnt ]] && mountpoint -q "$mnt"; then umount "$mnt" || umount -l "$mnt"; fi
    mkdir -p "$mnt"
    if ! mount -t tmpfs -o "size=$(($1 / 1024 + 1))k" tmpfs "$mnt" 2>"$dir/mount.err"; then
        state=skipped note="mounting a tmpfs is not permitted here: $(head -n 1 "$dir/mount.err")"
        return 1
    fi
    echo "$mnt" >>"$dir/mounts"
    cp -a "$dir/target/." "$mnt/"
    target=$mnt
}
# Bytes the reference takes on disk, with room for every file's blocks and folders.
reference_bytes() {
    local bytes entries
    bytes=$(du -s --block-size=1 "$dir/ref" | cut -f 1)
    entries=$(find "$dir/ref" | wc -l)
    echo $((bytes + entries * 4096))
}

# Takes every free byte of the file system at once (fallocate), then what is left (dd).
fill_disk() {  # FILE
    local free
    free=$(df --output=avail -B1 "${1%/*}" | tail -n 1)
    fallocate -l "$free" "$1" 2>/dev/null
    dd if=/dev/zero of="$1" bs=64k oflag=append conv=notrunc 2>/dev/null
}

# The disk fills up at a random moment: a filler takes every free byte while the run copies.
# The run ends 0 (it was done) or 2 with a message; nothing under a final name is partial;
# with the room given back, a rerun completes.
scenario_disk_full() {
    make_data "$size_mb" || return
    set_up_registry lists && build_reference lists || return
    local need
    need=$(reference_bytes)
    mount_small_target $((need * 3 / 2 + 2000000)) || return
    measure_span || return
    local delay
    for ((round = 1; round <= disk_rounds; round++)); do
        clean_target
        rm -f "$target/.filler"
        runs=$((runs + 1))
        CHROMASET_UNATTENDED=1 timeout -s KILL "$run_timeout" "$bin/chromaset" "$target/" \
            >/dev/null 2>"$dir/out" </dev/null &
        local pid=$!
        rand_below "$span_us" && delay=$rnd
        sleep_us "$delay"
        fill_disk "$target/.filler"
        wait "$pid"
        status=$?
        log "disk full after $((delay / 1000)) ms: exit $status"
        check_outcome "a run whose disk filled up after $((delay / 1000)) ms"
        check_hives "after a full disk" || continue
        compare_destination after_kill
        rm -f "$target/.filler"
        run_complete "the rerun after a full disk"
    done
    round=
}

# A destination with little spare room: a run killed part-way, then a rerun that must
# complete: what the dead run left must not count as used space.
scenario_little_room() {
    make_data "$size_mb" || return
    set_up_registry lists && build_reference lists || return
    local need
    need=$(reference_bytes)
    mount_small_target $((need * 23 / 20 + 300000)) || return
    measure_span || return
    local delay
    for ((round = 1; round <= room_rounds; round++)); do
        clean_target
        rand_below $((span_us * 8 / 10)) && delay=$((span_us / 10 + rnd))
        start_and_kill "$delay"
        check_hives "after a kill at $((delay / 1000)) ms" || continue
        compare_destination after_kill
        run_program "$dir/out"
        if ((status != 0)); then
            loss "the rerun after a kill at $((delay / 1000)) ms: exit status $status: $(head -c 600 "$dir/out")"
            continue
        fi
        compare_destination complete
    done
    round=
}

# The destination is made read-only while the run copies (chmod -R a-w). Permission bits do
# not hold against root, so as root the program and the registry tool run as an unprivileged
# user. Where that user cannot reach the work folder, the immutable attribute (chattr -R +i,
# which holds against root) takes the place of chmod, and without chattr a read-only remount
# of a bind mount.
read_only_by=chmod
make_read_only() {
    case $read_only_by in
    remount)
        local tries
        # A remount waits for no writer: it is retried until no file is open for writing.
        for ((tries = 0; tries < 500; tries++)); do
            mount -o remount,bind,ro "$target" 2>/dev/null && return 0
        done
        return 1
        ;;
    chattr) chattr -R +i "$target" 2>/dev/null ;;
    # Entries the run renames meanwhile are passed over.
    *) chmod -R a-w "$target" 2>/dev/null ;;
    esac
    return 0
}
make_writable() {
    case $read_only_by in
    remount) mount -o remount,bind,rw "$target" ;;
    chattr) chattr -R -i "$target" ;;
    *) chmod -R u+w "$target" ;;
    esac
}
scenario_read_only() {
    make_data "$size_mb" || return
    set_up_registry lists && build_reference lists || return
    if ((EUID == 0)); then
        local user_reaches=0
        if command -v setpriv >/dev/null; then
            chmod 755 "$work" && chown -R 65534:65534 "$dir"
            run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
            "${run_as[@]}" test -r "$source_dir/Install" -a -w "$target" 2>/dev/null && user_reaches=1
        fi
        if ((!user_reaches)); then
            run_as=()
            chown -R 0:0 "$dir"
            if chattr +i "$dir/registry.sh" 2>/dev/null && chattr -i "$dir/registry.sh"; then
                read_only_by=chattr
            elif mount --bind "$target" "$target" 2>"$dir/mount.err"; then
                echo "$target" >>"$dir/mounts"
                read_only_by=remount
            else
                state=skipped note="as root, neither an unprivileged user, chattr nor a bind mount can make the destination read-only here: $(head -n 1 "$dir/mount.err")"
                return
            fi
        fi
    fi
    measure_span || return
    local delay landed=0
    for ((round = 1; round <= ro_rounds; round++)); do
        clean_target
        runs=$((runs + 1))
        CHROMASET_UNATTENDED=1 timeout -s KILL "$run_timeout" "${run_as[@]}" "$bin/chromaset" \
            "$target/" >/dev/null 2>"$dir/out" </dev/null &
        local pid=$!
        rand_below "$span_us" && delay=$rnd
        sleep_us "$delay"
        if make_read_only; then
            kill -0 "$pid" 2>/dev/null && landed=$((landed + 1))
        else
            log "the destination could not be made read-only in time"
        fi
        wait "$pid"
        status=$?
        log "read-only ($read_only_by) after $((delay / 1000)) ms: exit $status"
        check_outcome "a run whose destination became read-only after $((delay / 1000)) ms"
        # Nothing goes missing here: a message that says so has lost the true reason (the
        # destination cannot be written).
        if ((status == 2)) && grep -q "No such file or directory" "$dir/out"; then
            loss "a run whose destination became read-only after $((delay / 1000)) ms names a missing entry, not why it could not write: $(grep -m 1 "No such file" "$dir/out" | head -c 400)"
        fi
        make_writable
        check_hives "after a read-only destination" || continue
        compare_destination after_kill
        run_complete "the rerun after a read-only destination"
    done
    round=
    note="by $read_only_by, $landed of $ro_rounds while the run was copying"
}

# The registry tool killed during the import of a large registry file. Afterwards both hives
# open, and each holds all of the import or none of it. What the kills left is reported per
# pair of hives (user, machine).
scenario_import_kill() {
    install_key="HKCU\\Software\\Corvane\\Install"
    local file=$dir/large.reg keys=$((import_values / 20)) k v
    {
        echo "Windows Registry Editor Version 5.00"
        for root in HKEY_CURRENT_USER HKEY_LOCAL_MACHINE; do
            for ((k = 1; k <= keys; k++)); do
                printf '\n[%s\\Software\\Campaign Import\\Key %05d]\n' "$root" "$k"
                for ((v = 1; v <= 20; v++)); do
                    printf '"Value %02d"="text %d of key %d, with some length to it"\n' "$v" "$v" "$k"
                done
            done
        done
    } >"$file"
    count_imported() {  # ROOT: values of the import the hive holds
        if "$reg" export "$1\\Software\\Campaign Import" "$dir/export.reg" /y >/dev/null 2>"$dir/export.err"; then
            grep -c '^"Value ' "$dir/export.reg"
        elif grep -q "Unable to find" "$dir/export.err"; then
            echo 0
        else
            echo "unreadable: $(head -c 200 "$dir/export.err")"
        fi
    }
    fresh_hives() {
        rm -f "$CHROMASET_HKCU"* "$CHROMASET_HKLM"*
        reg_set 'HKCU\Software\Campaign' marker before
        reg_set 'HKLM\Software\Campaign' marker before
    }
    fresh_hives
    local start
    start=$(now_us)
    runs=$((runs + 1))
    "$reg" import "$file" >"$dir/out" 2>&1 || { loss "a plain import failed: $(head -c 300 "$dir/out")" && return; }
    span_us=$(($(now_us) - start))
    log "a complete import of $((2 * keys * 20)) values takes $((span_us / 1000)) ms"
    local expected_each=$((keys * 20)) user machine pair
    declare -A pairs=()
    for ((round = 1; round <= import_rounds; round++)); do
        fresh_hives
        local delay
        rand_below $((span_us * 11 / 10)) && delay=$rnd
        runs=$((runs + 1))
        "$reg" import "$file" >/dev/null 2>&1 &
        local pid=$!
        sleep_us "$delay"
        local killed=0
        kill -KILL "$pid" 2>/dev/null && killed=1 && kills=$((kills + 1))
        wait "$pid" 2>/dev/null
        for root in HKCU HKLM; do
            local marker
            marker=$("$reg" query "$root\\Software\\Campaign" /v marker 2>&1 | awk '$1 == "marker" { print $NF }')
            [[ $marker == before ]] || loss "$root does not open after a kill during an import: $marker"
        done
        user=$(count_imported HKCU) machine=$(count_imported HKLM)
        for pair in "user $user" "machine $machine"; do
            set -- $pair
            [[ $2 == 0 || $2 == "$expected_each" ]] ||
                loss "the $1 hive holds part of the import after a kill at $((delay / 1000)) ms: $2 of $expected_each values"
        done
        name_of() { [[ $1 == 0 ]] && echo none || { [[ $1 == "$expected_each" ]] && echo all || echo part; }; }
        pair="user $(name_of "$user"), machine $(name_of "$machine")"
        ((killed)) && pairs[$pair]=$((${pairs[$pair]:-0} + 1))
        check_hives "after a kill during an import" 'HKCU\Software\Campaign' || true
    done
    round=
    note=
    for pair in "${!pairs[@]}"; do note+="$pair: ${pairs[$pair]}; "; done
    note="kills left ${note%; }"
}

run_scenario() {  # NAME INDEX
    # The main shell cleans up; a scenario ends the processes it started.
    trap - EXIT
    trap 'kill $(jobs -p) 2>/dev/null; exit 130' INT TERM
    scenario=$1
    dir=$work/$scenario
    mkdir -p "$dir"
    export CHROMASET_HKCU=$dir/hkcu.sqlite CHROMASET_HKLM=$dir/hklm.sqlite
    RANDOM=$((seed + $2))
    "scenario_$scenario"
    finish
}

# ---------------------------------------------------------------------------------------------
started=$(now_us)
running=0
for i in "${!selected[@]}"; do
    (run_scenario "${selected[$i]}" "$i") &
    scenario_pids+=($!)
    running=$((running + 1))
    if ((running >= jobs)); then
        wait -n
        running=$((running - 1))
    fi
done
wait

total_kills=0 total_runs=0 total_losses=0 total_expected=0 skipped=0
declare -A total_known=()
printf '\n%-18s %6s %6s %7s %9s  %s\n' scenario kills runs losses expected state
for scenario in "${selected[@]}"; do
    dir=$work/$scenario
    if [[ ! -f $dir/figures ]]; then
        printf '%-18s %s\n' "$scenario" "did not finish"
        total_losses=$((total_losses + 1))
        continue
    fi
    IFS=$'\x1f' read -r k r l e st nt tags <"$dir/figures"
    printf '%-18s %6d %6d %7d %9d  %s\n' "$scenario" "$k" "$r" "$l" "$e" "$st${nt:+: $nt}"
    total_kills=$((total_kills + k)) total_runs=$((total_runs + r))
    total_losses=$((total_losses + l)) total_expected=$((total_expected + e))
    [[ $st == skipped ]] && skipped=$((skipped + 1))
    for tag in $tags; do
        total_known[${tag%%=*}]=$((${total_known[${tag%%=*}]:-0} + ${tag#*=}))
    done
done
printf '%-18s %6d %6d %7d %9d\n' total "$total_kills" "$total_runs" "$total_losses" "$total_expected"
echo "time: $((($(now_us) - started) / 1000000)) s"

for scenario in "${selected[@]}"; do
    [[ -f $work/$scenario/losses ]] && cat "$work/$scenario/losses"
done
for tag in "${!KNOWN_FAULTS[@]}"; do
    if [[ -n ${total_known[$tag]:-} ]]; then
        echo "expected failure, known fault $tag (${total_known[$tag]} times): ${KNOWN_FAULTS[$tag]}"
    else
        for scenario in ${KNOWN_FAULT_SCENARIOS[$tag]}; do
            if [[ " ${selected[*]} " == *" $scenario "* ]]; then
                echo "known fault $tag did not show in this run (mended? then drop it from KNOWN_FAULTS)"
                break
            fi
        done
    fi
done
for scenario in "${selected[@]}"; do
    IFS=$'\x1f' read -r _ _ _ _ st nt _ <"$work/$scenario/figures" 2>/dev/null || continue
    [[ $st == skipped ]] && echo "SKIP: $scenario: $nt"
    [[ $st == unavailable ]] && echo "NOT AVAILABLE: $scenario: $nt"
done

if ((total_losses > 0)); then
    echo "FAIL: $total_losses losses"
    exit 1
fi
if ((skipped > 0)); then
    echo "SKIP: $skipped scenarios could not run here (see above); nothing was lost in the others"
    exit 77
fi
echo "PASS: no loss in $total_kills kills and $total_runs runs"
