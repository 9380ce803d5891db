#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI: builds the Debian packages on a fresh Debian root (its build dependencies installed
# with apt-get build-dep, then dpkg-buildpackage -us -uc -b, tests by dh_auto_test), checks
# them with lintian (no errors, no warnings), checks that `cmake --install` with DESTDIR gives
# the README's layout, then installs the packages with `apt-get install ./*.deb` into a
# second fresh root and runs the installed programs there: an unattended installation and a
# windowed one under Xvfb.
#   scripts/ci-packages.sh [WORK-FOLDER]
# A fresh root needs root, debootstrap (or a cached root, see scripts/fresh-root.sh) and a
# reachable package source; without them the packages are built here instead and the runs on
# a fresh root are skipped with the reason. Each step is bounded by a timeout.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
work=${1:-$(mktemp -d -p /var/tmp chromaset-packages-XXXXXX)}
mkdir -p "$work"
work=$(cd "$work" && pwd)
build_root=$work/build-root
run_root=$work/run-root
cleanup() {
    bash "$repo/scripts/fresh-root.sh" remove "$build_root" || true
    bash "$repo/scripts/fresh-root.sh" remove "$run_root" || true
}
trap cleanup EXIT
step() { echo; echo "== $*"; }
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
jobs=${JOBS:-$(nproc)}
# CHROMASET_PACKAGE_NOCHECK=1 leaves dh_auto_test out, for a CI run that has run the whole
# suite already on a small machine.
build_options="parallel=$jobs"
[[ ${CHROMASET_PACKAGE_NOCHECK:-0} == 1 ]] && build_options+=" nocheck"

step "A fresh Debian root for the build"
fresh=yes
status=0
bash scripts/fresh-root.sh make "$build_root" || status=$?
if [[ $status -eq 77 ]]; then
    fresh=no
    echo "SKIP: no fresh root here (reason above); the packages are built on this machine"
elif [[ $status -ne 0 ]]; then
    exit "$status"
fi

step "Building the packages ($version)"
if [[ $fresh == yes ]]; then
    out=$build_root/build
else
    out=$work/build
fi
rm -rf "$out" && mkdir -p "$out/chromaset-$version"
git ls-files -z | tar --null -T - -cf - | tar -C "$out/chromaset-$version" -xf -
if [[ $fresh == yes ]]; then
    timeout 2700 bash scripts/fresh-root.sh run "$build_root" "set -e
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends dpkg-dev >/dev/null
        cd /build/chromaset-$version
        apt-get build-dep -y -qq --no-install-recommends ./ >/dev/null
        DEB_BUILD_OPTIONS=\"$build_options\" dpkg-buildpackage -us -uc -b" >"$work/build.log" 2>&1 ||
        { tail -n 60 "$work/build.log"; echo "FAIL: the package build (log: $work/build.log)"; exit 1; }
else
    (cd "$out/chromaset-$version" &&
        DEB_BUILD_OPTIONS="$build_options" timeout 2700 dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1 ||
        { tail -n 60 "$work/build.log"; echo "FAIL: dpkg-buildpackage (log: $work/build.log)"; exit 1; }
fi
grep -E 'tests passed|tests failed' "$work/build.log" || true
mapfile -t debs < <(ls "$out"/*.deb)
printf '  %s\n' "${debs[@]##*/}"

step "lintian"
as_root=()
[[ $(id -u) -ne 0 ]] || as_root=(--allow-root)
lintian --fail-on error,warning "${as_root[@]}" "$out"/chromaset_"${version}"_*.changes
echo "lintian: no errors, no warnings"

step "What each package holds and needs"
for deb in "${debs[@]}"; do
    echo "  $(dpkg-deb -f "$deb" Package): $(dpkg-deb -f "$deb" Depends)"
done
if dpkg-deb -f "$out"/chromaset_"${version}"_*.deb Depends | grep -qi qt; then
    echo "FAIL: the chromaset package depends on Qt"
    exit 1
fi
if dpkg-deb -c "$out"/chromaset-sample-data_*.deb | grep -q ' ./usr/bin/'; then
    echo "FAIL: chromaset-sample-data puts a program in /usr/bin"
    exit 1
fi

step "cmake --install with DESTDIR"
build=/build/chromaset-$version/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)
install="rm -rf /destdir && DESTDIR=/destdir cmake --install $build >/dev/null"
destdir=$build_root/destdir
if [[ $fresh == yes ]]; then
    bash scripts/fresh-root.sh run "$build_root" "$install"
else
    destdir=$work/destdir
    rm -rf "$destdir" && DESTDIR=$destdir cmake --install "$out${build#/build}" >/dev/null
fi
for file in usr/bin/chromaset usr/bin/chromaset-reg "usr/lib/$multiarch/chromaset/libquorvel.so" \
    "usr/lib/$multiarch/chromaset/libqelinfo.so" "usr/lib/$multiarch/chromaset/libchromaset_qt.so" \
    usr/libexec/chromaset/chromaset-sample-data usr/share/man/man1/chromaset.1 \
    usr/share/bash-completion/completions/chromaset-reg; do
    [[ -e $destdir/$file ]] || { echo "FAIL: the DESTDIR install lacks /$file"; exit 1; }
done
echo "  DESTDIR holds the programs, the components, the manual pages and the completion"
if [[ $fresh == no ]]; then
    echo "SKIP: the installation on a fresh root is skipped here (no fresh root, reason above)"
    exit 0
fi

step "apt-get install ./*.deb on a second fresh root, and the installed programs' runs"
bash scripts/fresh-root.sh make "$run_root"
mkdir -p "$run_root/debs"
cp "${debs[@]}" "$run_root/debs/"
cp scripts/ci-installed-run.sh "$run_root/ci-installed-run.sh"
timeout 1200 bash scripts/fresh-root.sh run "$run_root" 'bash /ci-installed-run.sh'
