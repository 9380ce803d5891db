#!/usr/bin/env bash
# Times whole runs of chromaset that only install the colour-space folders (launch mode "1",
# lists without "ALL"), in both front ends, and `chromaset --version`, against `true` and
# `chromaset-reg --help` started the same way as the references for process start-up (the
# registry tool links neither Qt nor the installer). Prints the median wall time of each over
# N rounds.
#   bench/startup/bench_startup.sh [ROUNDS]     (build/bin must hold a release build)
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-21}
bin=$PWD/build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export CHROMASET_HKCU=$work/hkcu.sqlite CHROMASET_HKLM=$work/hklm.sqlite
"$bin/chromaset-sample-data" --source "$work/source" --target "$work/target" --size-mb 2 >/dev/null
reg() { "$bin/chromaset-reg" add 'HKCU\Software\Corvane\Install' /v "$1" /d "$2" /f >/dev/null; }
reg isInstLaunchICC 1
reg iccinstallerPath "$work/source"
reg PackageID DEMO
reg SelectedLanguage English

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
declare -A samples
for ((i = 0; i < rounds; i++)); do
    for kind in unattended window version reg-help reference; do
        rm -rf "$work/target/ICCProFile"
        start=$(now)
        case $kind in
            unattended) CHROMASET_UNATTENDED=1 "$bin/chromaset" "$work/target" ;;
            window) QT_QPA_PLATFORM=offscreen "$bin/chromaset" "$work/target" ;;
            version) "$bin/chromaset" --version >/dev/null ;;
            reg-help) "$bin/chromaset-reg" --help >/dev/null ;;
            reference) /bin/true "$work/target" ;;
        esac
        samples[$kind]+="$(( ($(now) - start) / 1000 ))"$'\n'
    done
done
for kind in unattended window version reg-help reference; do
    printf '%-11s median %6d us over %d runs\n' "$kind" \
        "$(printf '%s' "${samples[$kind]}" | median)" "$rounds"
done
