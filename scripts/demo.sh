#!/usr/bin/env bash
# Sets everything up, builds the release preset and runs a demo installation: a generated
# installation source and target application in a sandbox with its own registry files, the
# host installer's values set with chromaset-reg, and an installer-mode run of chromaset (in a
# window when there is a display, unattended otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release

bin=$PWD/build/bin
sandbox=$PWD/build/demo
rm -rf "$sandbox"
mkdir -p "$sandbox"
export CHROMASET_HKCU=$sandbox/registry/hkcu.sqlite
export CHROMASET_HKLM=$sandbox/registry/hklm.sqlite
export CHROMASET_LOG=$sandbox/chromaset.log
export CHROMASET_REG=$bin/chromaset-reg

echo "== Generating an installation source and a target application in $sandbox"
"$bin/chromaset-sample-data" --source "$sandbox/source" --target "$sandbox/target" \
    --size-mb "${DEMO_SIZE_MB:-40}" --registry-script "$sandbox/host-installer.sh"

echo
echo "== The host installer's values (chromaset-reg)"
bash "$sandbox/host-installer.sh" >/dev/null
"$CHROMASET_REG" query 'HKCU\Software\Corvane\Install' /s

echo
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "== Installing into $sandbox/target (windowed)"
else
    echo "== Installing into $sandbox/target (unattended: no display)"
    export CHROMASET_UNATTENDED=1
fi
status=0
"$bin/chromaset" "$sandbox/target" || status=$?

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
"$CHROMASET_REG" query 'HKCU\Software\Corvane\Install' /v ICCInstallerRetValue
echo "exit status: $status (log: $CHROMASET_LOG)"
