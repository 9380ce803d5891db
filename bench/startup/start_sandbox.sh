# SPDX-License-Identifier: MIT
# Sourced by the start-up benchmarks: a sandbox with a small generated installation source and
# target, registry files of its own, and the host's values for a colour-space-only run.
# Sets `bin` and `work` (removed on exit) and the function `reg NAME VALUE`.
bin=$PWD/build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export CHROMASET_HKCU=$work/hkcu.sqlite CHROMASET_HKLM=$work/hklm.sqlite CHROMASET_LOG=$work/chromaset.log
"$bin/chromaset-sample-data" --source "$work/source" --target "$work/target" --size-mb 2 >/dev/null
reg() { "$bin/chromaset-reg" add 'HKCU\Software\Corvane\Install' /v "$1" /d "$2" /f >/dev/null; }
reg isInstLaunchICC 1
reg iccinstallerPath "$work/source"
reg PackageID DEMO
reg SelectedLanguage English
