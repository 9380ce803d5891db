#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The progress window's first moments on a throttled destination: an ext4 image on a loop
# device, mounted `sync`, its writes limited to RATE MB/s through the blkio (cgroup v1) or io
# (cgroup v2) controller; then build/bin/bench_cancel_start copies into it from the system's
# temporary folder and reports the paint, Cancel and clean-up times. Needs root (losetup,
# mount, cgroups); everything it makes is removed at the end. Not part of any test run.
#
#   bash bench/cancel/bench_cancel_start.sh [ROUNDS] [RATE_MB_S] [FOLDERS] [FILES] [KIB]
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-10}
rate=${2:-8}
bench=$PWD/build/bin/bench_cancel_start
[ -x "$bench" ] || { echo "build it first: cmake --build --preset release" >&2; exit 2; }
[ "$(id -u)" = 0 ] || { echo "needs root (loop device, mount, cgroup)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/chromaset-throttle-XXXXXX")
device=""
group=""
cleanup() {
    set +e
    mountpoint -q "$work/mnt" && umount "$work/mnt"
    [ -n "$device" ] && losetup -d "$device"
    [ -n "$group" ] && [ -d "$group" ] && rmdir "$group"
    rm -rf "$work"
}
trap cleanup EXIT

truncate -s 512M "$work/image.ext4"
mkfs.ext4 -q -F "$work/image.ext4"
device=$(losetup -f --show "$work/image.ext4")
mkdir "$work/mnt"
mount -o sync "$device" "$work/mnt"
majmin=$(printf '%d:%d' "0x$(stat -c %t "$device")" "0x$(stat -c %T "$device")")
bytes=$((rate * 1024 * 1024))
if [ -f /sys/fs/cgroup/cgroup.controllers ]; then
    group=/sys/fs/cgroup/chromaset-throttle-$$
    echo +io > /sys/fs/cgroup/cgroup.subtree_control 2>/dev/null || true
    mkdir "$group"
    echo "$majmin wbps=$bytes" > "$group/io.max"
    procs="$group/cgroup.procs"
else
    group=/sys/fs/cgroup/blkio/chromaset-throttle-$$
    mkdir "$group"
    echo "$majmin $bytes" > "$group/blkio.throttle.write_bps_device"
    procs="$group/tasks"
fi
echo "destination: ext4 on $device mounted sync, writes limited to $rate MB/s"
# The benchmark runs in the throttled group; the shell that started it leaves it at once.
bash -c 'echo $$ > "$1"; shift; exec "$@"' _ "$procs" "$bench" "$work/mnt" "$rounds" "${@:3}"
