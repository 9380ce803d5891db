#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs inside a fresh Debian root (scripts/ci-packages.sh): installs the packages in /debs
# with apt-get, then runs the installed programs as a user would: the versions, an unattended
# installation, and a windowed one under Xvfb. Fails on the first thing that is not so.
set -euo pipefail
fail() { echo "FAIL: $*"; exit 1; }
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
cd /debs
# Only chromaset first: it must install and run without Qt.
apt-get install -y -qq --no-install-recommends ./chromaset_*.deb ./chromaset-sample-data_*.deb >/dev/null
if dpkg-query -W -f='${Package}\n' | grep -q '^libqt6'; then
    fail "installing chromaset pulled in Qt"
fi
for program in chromaset chromaset-reg /usr/libexec/chromaset/chromaset-sample-data; do
    "$program" --version
done
[[ -d /var/lib/chromaset ]] || fail "/var/lib/chromaset is missing"

user=/home/tester
mkdir -p "$user"
export HOME=$user
sample() {
    rm -rf "${user:?}/${1:?}"
    /usr/libexec/chromaset/chromaset-sample-data --source "$user/$1/source" \
        --target "$user/$1/target" --size-mb 4 --registry-script "$user/$1/host.sh" >/dev/null
    sh "$user/$1/host.sh" >/dev/null
}
result() { chromaset-reg query 'HKCU\Software\Corvane\Install' /v ICCInstallerRetValue | awk '/REG_SZ/ { print $3 }'; }
installed() { find "$user/$1/target/ICCProFile" -type f 2>/dev/null | wc -l; }

echo "== An unattended installation"
sample unattended
status=0
CHROMASET_UNATTENDED=1 timeout 120 chromaset "$user/unattended/target" </dev/null 2>"$user/unattended.txt" ||
    status=$?
tail -n 1 "$user/unattended.txt"
[[ $status -eq 0 ]] || fail "the unattended run exited $status: $(tail -n 5 "$user/unattended.txt")"
[[ $(result) == 1 ]] || fail "the unattended run left the result value '$(result)'"
[[ $(installed unattended) -gt 0 ]] || fail "the unattended run installed no profile"
[[ -f $user/.config/chromaset/hkcu.sqlite ]] || fail "the user's hive is not in ~/.config/chromaset"
echo "installed $(installed unattended) profile files, result 1"

echo "== Without the window module, a windowed run says how to go on"
status=0
DISPLAY=:99 timeout 60 chromaset "$user/unattended/target" 2>"$user/no-module.txt" </dev/null || status=$?
[[ $status -eq 2 ]] || fail "a windowed run without chromaset-gui exited $status"
grep -q CHROMASET_UNATTENDED "$user/no-module.txt" || fail "no hint without the window module: $(cat "$user/no-module.txt")"

echo "== A windowed installation under Xvfb"
apt-get install -y -qq --no-install-recommends ./chromaset-gui_*.deb xvfb xauth fonts-dejavu-core >/dev/null
sample windowed
status=0
timeout 180 xvfb-run -a -s "-screen 0 1280x1024x24" chromaset "$user/windowed/target" </dev/null || status=$?
[[ $status -eq 0 ]] || fail "the windowed run exited $status"
[[ $(result) == 1 ]] || fail "the windowed run left the result value '$(result)'"
[[ $(installed windowed) -gt 0 ]] || fail "the windowed run installed no profile"
echo "installed $(installed windowed) profile files in a window, result 1"
echo "== Purging chromaset removes the machine hive, its log and the log's index"
chromaset-reg add 'HKLM\Software\Chromaset\Purge' /v check /d 1 /f >/dev/null
for file in hklm.sqlite hklm.sqlite-wal hklm.sqlite-shm; do
    [[ -e /var/lib/chromaset/$file ]] || fail "a machine-hive write left no /var/lib/chromaset/$file"
done
apt-get purge -y -qq chromaset-gui chromaset-sample-data chromaset >/dev/null
[[ ! -e /var/lib/chromaset ]] || fail "purging left $(ls -A /var/lib/chromaset | tr '\n' ' ')in /var/lib/chromaset"
echo "purged: /var/lib/chromaset is gone"
echo "the installed packages work on a fresh root"
