#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   fuzz.sh [SECONDS] [NAME...]
# SECONDS is each target's time (default 60), lowered where needed so that all the targets
# together take at most FUZZ_TOTAL_SECONDS (default 600) however many there are. NAME picks
# targets (fuzz_NAME); all of them by default. Each target starts from its corpus in
# build-fuzz/corpus/, seeded from fuzz/seeds/NAME/. A crash keeps its input in
# build-fuzz/artifacts/; the other targets still run, and the script fails at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
(($# > 0)) && shift
bash scripts/install-deps.sh
bash scripts/build.sh fuzz
shopt -s nullglob
targets=()
if (($# > 0)); then
    for name in "$@"; do targets+=("build-fuzz/bin/fuzz_${name#fuzz_}"); done
else
    targets=(build-fuzz/bin/fuzz_*)
fi
((${#targets[@]} > 0)) || { echo "no fuzz targets built" >&2 && exit 1; }
total=${FUZZ_TOTAL_SECONDS:-600}
each=$((total / ${#targets[@]}))
((each < 5)) && each=5
((each > seconds)) && each=$seconds
mkdir -p build-fuzz/artifacts
failed=()
for target in "${targets[@]}"; do
    name=$(basename "$target")
    [[ -x $target ]] || { echo "$name is not built" >&2 && failed+=("$name") && continue; }
    corpus=build-fuzz/corpus/$name
    mkdir -p "$corpus"
    seeds=fuzz/seeds/${name#fuzz_}
    [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
    echo "fuzzing $name for ${each}s"
    if ! "$target" -max_total_time="$each" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
        -artifact_prefix="build-fuzz/artifacts/$name-" "$corpus" >"build-fuzz/$name.log" 2>&1; then
        tail -n 40 "build-fuzz/$name.log"
        failed+=("$name")
    else
        tail -n 1 "build-fuzz/$name.log"
    fi
done
if ((${#failed[@]} > 0)); then
    echo "fuzzing found a fault in: ${failed[*]} (inputs in build-fuzz/artifacts/; replay one with"
    echo "build-fuzz/bin/NAME FILE)"
    exit 1
fi
