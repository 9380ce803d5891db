#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Ansible role (contrib/ansible) run with ansible-playbook against localhost over a local
# connection, on generated sample data and sandbox hives:
#   check mode on a fresh target: changed, and nothing installed;
#   the first run: changed, the profiles installed;
#   a rerun, and check mode after it: unchanged;
#   a broken source: failed, with the run's own message.
# Usage: role_test.sh BIN-DIR. Skips (exit 77) without ansible-playbook or the programs.
set -euo pipefail

bin=${1:?usage: role_test.sh BIN-DIR}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
command -v ansible-playbook >/dev/null || { echo "SKIP: ansible-playbook is not installed"; exit 77; }
for tool in chromaset chromaset-reg chromaset-sample-data; do
    [[ -x $bin/$tool ]] || { echo "SKIP: $bin/$tool is not built"; exit 77; }
done
bin=$(cd "$bin" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/chromaset-ansible-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/ansible-tmp"
touch "$work/ansible.cfg"
export HOME=$work/home ANSIBLE_CONFIG=$work/ansible.cfg
export ANSIBLE_LOCAL_TEMP=$work/ansible-tmp ANSIBLE_REMOTE_TEMP=$work/ansible-tmp
export ANSIBLE_ROLES_PATH=$repo/contrib/ansible/roles ANSIBLE_STDOUT_CALLBACK=json
export ANSIBLE_PYTHON_INTERPRETER=$(command -v python3) ANSIBLE_NOCOLOR=1
export ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_DEPRECATION_WARNINGS=0 ANSIBLE_PIPELINING=1
unset CHROMASET_LOG CHROMASET_UNATTENDED DISPLAY WAYLAND_DISPLAY

"$bin/chromaset-sample-data" --source "$work/source" --target "$work/target" --size-mb 1 \
    --seed 5 >/dev/null

# The role's variables: the lists name every model folder and XML file of the source.
python3 - "$work" "$bin" >"$work/vars.json" <<'PY'
import json, os, sys
work, bin = sys.argv[1], sys.argv[2]
source = os.path.join(work, "source")
def names(folder, skip=()):
    return sorted(n for n in os.listdir(os.path.join(source, folder)) if n not in skip)
print(json.dumps({
    "chromaset_target": os.path.join(work, "target"),
    "chromaset_source": source,
    "chromaset_package_id": "PHOTO-2026",
    "chromaset_ppd_folder": "Studio Printers",
    "chromaset_icc_folders": names("ICCProfile", ("RGB", "CMYK", "Gray")),
    "chromaset_trc_folders": names("density"),
    "chromaset_xml_files": names("XML Descriptions"),
    "chromaset_program": os.path.join(bin, "chromaset"),
    "chromaset_reg_program": os.path.join(bin, "chromaset-reg"),
    "chromaset_environment": {
        "CHROMASET_HKCU": os.path.join(work, "hkcu.sqlite"),
        "CHROMASET_HKLM": os.path.join(work, "hklm.sqlite"),
        "XDG_STATE_HOME": os.path.join(work, "state"),
    },
}))
PY

failures=0
# Runs the playbook; prints "CHANGED FAILED MESSAGE" from its JSON output.
play() {
    local output status=0
    output=$(timeout 120 ansible-playbook -i localhost, -c local "$here/playbook.yml" \
        -e "@$work/vars.json" "$@" 2>"$work/stderr") || status=$?
    python3 -c '
import json, sys
try:
    doc = json.loads(sys.stdin.read())
except ValueError:
    print("-1 -1 unreadable output"); sys.exit()
stats = doc["stats"].get("localhost", {})
message = ""
for play in doc["plays"]:
    for task in play["tasks"]:
        result = task["hosts"].get("localhost", {})
        if result.get("failed") and not result.get("failed_when_result") is False:
            message = result.get("msg", "")
print(stats.get("changed", 0), stats.get("failures", 0), message)
' <<<"$output"
    return 0
}
expect() {
    local what=$1 got=$2 want=$3
    if [[ $got == "$want" ]]; then
        echo "ok: $what"
    else
        echo "FAIL: $what: got \"$got\", want \"$want\""
        failures=$((failures + 1))
    fi
}
outcome() { # CHANGED FAILED from play's line
    local line=$1
    local changed=${line%% *} rest=${line#* }
    echo "changed=$changed failed=${rest%% *}"
}

line=$(play --check)
expect "check mode on a fresh target" "$(outcome "$line")" "changed=1 failed=0"
expect "check mode installed nothing" "$(ls "$work/target" | tr '\n' ' ')" "OutputDrivers Program "
expect "check mode left the hive without the host's values" \
    "$([[ -e $work/hkcu.sqlite ]] && "$bin/chromaset-reg" query 'HKCU\Software\Corvane\Install' \
        /v isInstLaunchICC 2>/dev/null | grep -c REG_SZ || echo 0)" "0"

line=$(play)
expect "first run" "$(outcome "$line")" "changed=1 failed=0"
expect "first run installed" "$(ls "$work/target/ICCProFile" | wc -l | tr -d ' ')" \
    "$(($(python3 -c 'import json,sys;print(len(json.load(open(sys.argv[1]))["chromaset_icc_folders"]))' "$work/vars.json") + 3))"

line=$(play)
expect "rerun" "$(outcome "$line")" "changed=0 failed=0"
line=$(play --check)
expect "check mode after the install" "$(outcome "$line")" "changed=0 failed=0"

line=$(play -e "chromaset_source=$work/nowhere")
expect "broken source" "$(outcome "$line")" "changed=0 failed=1"
message=${line#* }
message=${message#* }
expect "broken source's message" \
    "$([[ $message == "$work/nowhere/Install/ICC/Hueport.exe is missing"* ]] && echo yes || echo "$message")" \
    "yes"

if ((failures)); then
    echo "stderr of the last run:" && cat "$work/stderr"
    exit 1
fi
echo "all role checks passed"
