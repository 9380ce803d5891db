#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets everything up, builds the release preset and runs a demo installation: a generated
# installation source and target application in a sandbox with its own registry files, the
# host installer's values set with chromaset-reg, and a run of chromaset (in a window when
# there is a display, unattended otherwise).
#
#   scripts/demo.sh                 installer mode: the target folder on the command line
#   scripts/demo.sh --interactive   interactive mode: started without a folder from the
#                                   source's Install folder; the folder picker proposes the
#                                   target, whose configuration registers the package
#   scripts/demo.sh --tree          tree mode: both package lists say "ALL", so the printer
#                                   models are chosen in the tree (in a window), or the
#                                   first model's sets through CHROMASET_SELECT (unattended)
set -euo pipefail
cd "$(dirname "$0")/.."
mode=installer
case "${1:-}" in
    "") ;;
    --interactive) mode=interactive ;;
    --tree) mode=tree ;;
    *)
        echo "usage: scripts/demo.sh [--interactive | --tree]" >&2
        exit 2
        ;;
esac
# Only what building and running the programs needs: no tests, no benchmarks, and the window
# module (Qt) only where a window can be shown. A build folder set up by the test command
# keeps its settings; the demo builds only the programs in it.
# Each phase's wall time and CPU time (user and system, of everything the phase ran; the
# kernel adds a child's time to its parent's when the parent waits for it).
ticks=$(getconf CLK_TCK)
phase_times=()
phase_name=""
cpu_ticks() {
    local stat
    read -r -a stat </proc/$$/stat
    echo $((stat[15] + stat[16]))
}
phase() {
    local now=${EPOCHREALTIME/,/.} cpu
    cpu=$(cpu_ticks)
    if [[ -n $phase_name ]]; then
        phase_times+=("$(awk -v n="$phase_name" -v w="$now" -v w0="$phase_wall" -v c="$cpu" \
            -v c0="$phase_cpu" -v t="$ticks" 'BEGIN { printf "%s %.1f s (CPU %.1f s)", n, w - w0, (c - c0) / t }')")
    fi
    phase_name=${1:-}
    phase_wall=$now
    phase_cpu=$cpu
}
phase packages
gui=OFF
[[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]] && gui=ON
cached() { sed -n "s/^$1:BOOL=//p" build/CMakeCache.txt 2>/dev/null || true; }
testing=$(cached BUILD_TESTING)
# A new build folder compiles the programs' sources in batches (CHROMASET_UNITY_BUILD): half
# the CPU time of compiling each source alone. One made before keeps its way.
unity=$(cached CHROMASET_UNITY_BUILD)
if [[ -z $unity ]]; then
    unity=ON
    [[ ! -f build/CMakeCache.txt ]] || unity=OFF
fi
[[ $(cached CHROMASET_GUI) == ON ]] && gui=ON
if [[ $gui == ON ]]; then
    bash scripts/install-deps.sh --build --gui
else
    bash scripts/install-deps.sh --build
fi
echo "== Building the programs and components (build/bin)"
phase configuration
cmake --preset release -DBUILD_TESTING="${testing:-OFF}" -DCHROMASET_GUI=$gui \
    -DCHROMASET_UNITY_BUILD="$unity" >/dev/null
phase build
build() { cmake --build --preset release --target programs -- -j"${JOBS:-$(nproc)}"; }
if ! build; then
    [[ $unity == ON ]] || exit 1
    # Two sources of one batch that define the same file-local name stop a batched build;
    # cmake/unity-build.cmake lists such sources so that they compile alone.
    echo "== The batched build failed (above); building each source alone instead"
    cmake --preset release -DCHROMASET_UNITY_BUILD=OFF >/dev/null
    build
fi
phase "sample data"

bin=$PWD/build/bin
sandbox=$PWD/build/demo
rm -rf "$sandbox"
mkdir -p "$sandbox"
export CHROMASET_HKCU=$sandbox/registry/hkcu.sqlite
export CHROMASET_HKLM=$sandbox/registry/hklm.sqlite
export CHROMASET_LOG=$sandbox/chromaset.log
export CHROMASET_REG=$bin/chromaset-reg
install_key='HKCU\Software\Corvane\Install'

echo "== Generating an installation source and a target application in $sandbox"
if [ "$mode" != interactive ]; then
    "$bin/chromaset-sample-data" --source "$sandbox/source" --target "$sandbox/target" \
        --size-mb "${DEMO_SIZE_MB:-40}" --registry-script "$sandbox/host-installer.sh"
else
    # The target's own configuration names the package and its folders.
    "$bin/chromaset-sample-data" --source "$sandbox/source" --target "$sandbox/target" \
        --size-mb "${DEMO_SIZE_MB:-40}" --named-lists
    echo
    echo "== The target's configuration ($sandbox/target/Program/Pigmenta.dll)"
    sed 's/^/  /' "$sandbox/target/Program/Pigmenta.dll"
fi

phase run
echo
echo "== The host installer's values (chromaset-reg)"
if [ "$mode" != interactive ]; then
    bash "$sandbox/host-installer.sh" >/dev/null
    if [ "$mode" = tree ]; then
        # Both lists "ALL": the user chooses the models in the tree.
        for list in INSTALL_ICC_FOLDERNAME INSTALL_TRC_FOLDERNAME; do
            key="$install_key\\PHOTO-2026\\Install\\$list"
            "$CHROMASET_REG" delete "$key" /f >/dev/null
            "$CHROMASET_REG" add "$key" /v NUM /d 1 /f >/dev/null
            "$CHROMASET_REG" add "$key" /v 1 /d ALL /f >/dev/null
        done
    fi
else
    # Launch mode 2 copies what the lists name; the package's UserPath is the folder the
    # picker proposes.
    "$CHROMASET_REG" add "$install_key" /v isInstLaunchICC /d 2 /f >/dev/null
    "$CHROMASET_REG" add "$install_key" /v iccinstallerPath /d "$sandbox/source/" /f >/dev/null
    "$CHROMASET_REG" add "$install_key" /v PackageID /d DEMO-HOST /f >/dev/null
    "$CHROMASET_REG" add "$install_key" /v SelectedLanguage /d English /f >/dev/null
    "$CHROMASET_REG" add "$install_key\\DEMO-HOST" /v UserPath /d "$sandbox/target" /f >/dev/null
fi
"$CHROMASET_REG" query "$install_key" /s

echo
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    how=windowed
else
    how="unattended: no display"
    export CHROMASET_UNATTENDED=1
fi
status=0
if [ "$mode" = installer ]; then
    echo "== Installing into $sandbox/target ($how)"
    "$bin/chromaset" "$sandbox/target" || status=$?
elif [ "$mode" = tree ]; then
    if [ "$how" = windowed ]; then
        echo "== Choosing printer models for $sandbox/target ($how)"
        echo "   Click the check boxes (or the space bar) to choose sets, then Next."
    else
        if [ -z "${CHROMASET_SELECT+set}" ]; then
            # Every set of the first model: its model file's first line is "model<TAB>NAME".
            first=$(find "$sandbox/target/OutputDrivers" -name '*.qel' | LC_ALL=C sort | head -n 1)
            export CHROMASET_SELECT="$(head -n 1 "$first" | cut -f2)$(printf '\t')*"
        fi
        echo "== Installing the sets CHROMASET_SELECT names into $sandbox/target ($how):"
        printf '%s\n' "$CHROMASET_SELECT" | sed 's/\t/ -> /; s/^/   /'
    fi
    "$bin/chromaset" "$sandbox/target" || status=$?
else
    echo "== Starting chromaset without a folder from $sandbox/source/Install ($how)"
    if [ "$how" = windowed ]; then
        echo "   The folder picker opens at the target application; press Enter to take it."
    fi
    (cd "$sandbox/source/Install" && "$bin/chromaset") || status=$?
    echo
    echo "== The package the run registered"
    "$CHROMASET_REG" query "$install_key\\PHOTO-2026" /s || true
fi

echo
echo "== What was installed"
for folder in ICCProFile Density PPD "XML Descriptions"; do
    if [ -d "$sandbox/target/$folder" ]; then
        folders=$(find "$sandbox/target/$folder" -mindepth 1 -type d | wc -l)
        files=$(find "$sandbox/target/$folder" -type f | wc -l)
        bytes=$(du -sb "$sandbox/target/$folder" | cut -f1)
        printf '  %-18s %4d folders %6d files %12d bytes\n' "$folder" "$folders" "$files" "$bytes"
    fi
done
echo
echo "== Result value for the host installer"
"$CHROMASET_REG" query "$install_key" /v ICCInstallerRetValue
echo "exit status: $status (log: $CHROMASET_LOG)"
phase
for line in "${phase_times[@]}"; do
    echo "time: $line"
done
