#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that building, testing and running Chromaset need.
# Safe to run again: it installs only what is missing and downloads nothing else; the package
# lists are fetched only when they are more than a day old or an install from them fails.
#   install-deps.sh             everything: build, test, benchmarks, windows, packaging
#   install-deps.sh --build     only what building and running the programs and components
#                               needs (the demo); add --gui for the window module (Qt 6)
#   install-deps.sh --runtime   only what an unattended (headless) run of a built program needs:
#                               no compiler, no Qt (the window module is not loaded there)
#   install-deps.sh --windows   only the Windows job's: the mingw-w64 cross tools, GoogleTest's
#                               sources, ICU's headers and Wine to run the tests
set -euo pipefail

windows=(g++-mingw-w64-x86-64-posix mingw-w64-tools googletest libicu-dev wine wine64 cmake ninja-build)
build=(g++ cmake ninja-build pkg-config libsqlite3-dev libicu-dev liblcms2-dev)
gui=(qt6-base-dev qt6-l10n-tools libgl-dev)
case "${1:-}" in
    --runtime)
        # The ICU runtime package carries its version in its name.
        icu=$(apt-cache search --names-only '^libicu[0-9]+$' | cut -d' ' -f1 | sort -V | tail -n 1)
        packages=(libsqlite3-0 liblcms2-2 libstdc++6 ${icu:-})
        ;;
    --windows)
        packages=("${windows[@]}")
        ;;
    --build)
        packages=("${build[@]}")
        [[ ${2:-} == --gui ]] && packages+=("${gui[@]}")
        ;;
    "")
        packages=(
            "${build[@]}" "${gui[@]}" build-essential clang clang-format libclang-rt-dev sqlite3
            qt6-base-dev-tools libgtest-dev libgmock-dev libbenchmark-dev
            xvfb xauth fonts-dejavu-core fonts-noto-cjk
            scdoc man-db groff-base
            debhelper dpkg-dev lintian debootstrap ansible
            "${windows[@]}"
        )
        ;;
    *)
        echo "usage: scripts/install-deps.sh [--build [--gui] | --runtime | --windows]" >&2
        exit 2
        ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
install_missing() { $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"; }
# Package lists fetched within the last day are used as they are; older or missing ones are
# fetched first. A fetch changes the lists folder or its partial folder (the files themselves
# keep the server's dates). Should an install from recent lists still fail (a package moved
# on since, or one the lists lack), the lists are fetched and the install is tried once more.
lists=/var/lib/apt/lists
recent=$(find "$lists" "$lists/partial" -maxdepth 0 -mmin -1440 -print -quit 2>/dev/null || true)
if [[ -n $recent ]] && compgen -G "$lists/*_Packages*" >/dev/null; then
    install_missing || { $sudo apt-get update -qq && install_missing; }
else
    $sudo apt-get update -qq
    install_missing
fi
