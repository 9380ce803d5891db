#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the tests of a preset (ctest arguments may follow) and says plainly which tests were
# skipped and why. Tests skipped because this process may not mount a tmpfs run once more in a
# mount namespace of their own where one can be had: `unshare -m` as root, else as the mapped
# root of a new user namespace (`unshare -rm`). The exit status is ctest's, or the rerun's.
#   scripts/ctest-with-skips.sh [PRESET] [CTEST ARGUMENTS...]
set -uo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
shift || true
log=$(mktemp)
runtime=""
# Qt warns on every GUI test program's start without a runtime folder; give it a private one.
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
    runtime=$(mktemp -d)
    chmod 0700 "$runtime"
    export XDG_RUNTIME_DIR=$runtime
fi
trap 'rm -f "$log"; [[ -z $runtime ]] || rm -rf "$runtime"' EXIT
ctest --preset "$preset" "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}

mapfile -t skipped < <(sed -nE 's/^[[:space:]]*[0-9]+ - (.*) \(Skipped\)$/\1/p' "$log")
[[ ${#skipped[@]} -eq 0 ]] && exit "$status"

echo
echo "SKIPPED: ${#skipped[@]} test(s) did not run here:"
mount_tests=()
for name in "${skipped[@]}"; do
    pattern="^$(printf '%s' "$name" | sed 's/[][\.*^$()+?{}|]/\\&/g')\$"
    # GoogleTest prints "FILE:LINE: Skipped" and the reason on the next line; the shell
    # tests print "SKIP: reason".
    reason=$(ctest --preset "$preset" -R "$pattern" -V 2>&1 | sed -E 's/^[0-9]+: //' |
        awk 'after { print; exit } / Skipped$/ { after = 1 } /^SKIP: / { sub(/^SKIP: /, ""); print; exit }')
    echo "  $name: ${reason:-no reason given}"
    [[ $reason == *"mounting a tmpfs is not permitted"* ]] && mount_tests+=("$pattern")
done
[[ ${#mount_tests[@]} -eq 0 ]] && exit "$status"

regex=$(IFS='|'; echo "${mount_tests[*]}")
for namespace in "unshare -m" "unshare -rm"; do
    probe=$(mktemp -d)
    $namespace mount -t tmpfs -o size=64k tmpfs "$probe" 2>/dev/null
    mountable=$?
    rmdir "$probe"
    if [[ $mountable -eq 0 ]]; then
        echo "Running the ${#mount_tests[@]} test(s) that need a tmpfs once more under '$namespace':"
        $namespace ctest --preset "$preset" -R "$regex" --no-tests=error 2>&1 | tee "$log"
        rerun=${PIPESTATUS[0]}
        if grep -q "(Skipped)" "$log"; then
            echo "SKIPPED even under '$namespace'."
        fi
        [[ $status -eq 0 ]] && status=$rerun
        exit "$status"
    fi
done
echo "SKIPPED for good: no mount namespace can be had here (neither 'unshare -m' nor 'unshare -rm' may mount a tmpfs)."
exit "$status"
