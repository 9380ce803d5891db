#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a fresh minimal Debian root (debootstrap, variant minbase, the host's release) in
# FOLDER for trying packages and the demo as a new machine would, and runs commands in it.
#   scripts/fresh-root.sh make FOLDER     unpack a cached root, or debootstrap one and cache it
#   scripts/fresh-root.sh run FOLDER CMD  run CMD (a shell command line) inside, as root, with
#                                         /proc, /sys and /dev mounted for the time of CMD
#   scripts/fresh-root.sh remove FOLDER   unmount what is left and delete the root
# The cached root is FRESH_ROOT_CACHE (default /var/cache/chromaset/fresh-root-SUITE.tar); its
# packages come from the host's apt sources. Needs root and debootstrap. Exit status 77 when a
# root cannot be made here (not root, no debootstrap, no package source reachable), so callers
# can skip with the reason printed.
set -euo pipefail
action=${1:-}
root=${2:-}
[[ -n $action && -n $root ]] || {
    echo "usage: scripts/fresh-root.sh make|run|remove FOLDER [COMMAND]" >&2
    exit 2
}
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
cache=${FRESH_ROOT_CACHE:-/var/cache/chromaset/fresh-root-$suite.tar}

unmount_all() {
    local m
    # Deepest first.
    for m in $(awk -v r="$(realpath "$root")" '$2 == r || index($2, r "/") == 1 { print $2 }' /proc/mounts | sort -r); do
        umount -l "$m" 2>/dev/null || true
    done
}

case $action in
    make)
        [[ $(id -u) -eq 0 ]] || { echo "fresh-root: needs root (chroot, mounts)" >&2; exit 77; }
        # What an earlier run left goes first: the root is to be fresh.
        "$0" remove "$root"
        mkdir -p "$root"
        if [[ -f $cache ]]; then
            tar -C "$root" -xf "$cache"
        else
            command -v debootstrap >/dev/null || {
                echo "fresh-root: debootstrap is not installed (apt-get install debootstrap)" >&2
                exit 77
            }
            # The host's own package source, so that nothing else is reached.
            mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
            [[ -n $mirror ]] || mirror=$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
            if ! timeout 900 debootstrap --variant=minbase "$suite" "$root" ${mirror:+"$mirror"} \
                >"$root.debootstrap.log" 2>&1; then
                echo "fresh-root: debootstrap failed (no package source reachable?); see $root.debootstrap.log:" >&2
                tail -n 3 "$root.debootstrap.log" >&2
                rm -rf "$root"
                exit 77
            fi
            rm -f "$root.debootstrap.log"
            mkdir -p "$(dirname "$cache")"
            tar -C "$root" -cf "$cache.partial" . && mv "$cache.partial" "$cache"
        fi
        cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
        ;;
    run)
        shift 2
        trap unmount_all EXIT
        mount -t proc proc "$root/proc"
        mount -t sysfs sysfs "$root/sys"
        mount --rbind /dev "$root/dev"
        mount --make-rslave "$root/dev"
        chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
            LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive /bin/bash -c "$*"
        ;;
    remove)
        [[ -d $root ]] || exit 0
        unmount_all
        if awk -v r="$(realpath "$root")" '$2 == r || index($2, r "/") == 1 { found = 1 } END { exit !found }' /proc/mounts; then
            echo "fresh-root: something is still mounted in $root; not deleting it" >&2
            exit 1
        fi
        rm -rf "$root"
        ;;
    *)
        echo "fresh-root: unknown action $action" >&2
        exit 2
        ;;
esac
