#!/bin/bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz and runs each for the given seconds (default 50) on a copy of its seed corpus, so a run
# never grows the repository; up to four run at once, one a core. Fails on any crash, leak, sanitizer
# report or hang.
# Usage: tests/fuzz/run.sh [seconds] [target ...]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-50}
shift || true

CC=clang-14 CXX=clang++-14 cmake -S tests/fuzz -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for src in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# One target's run: its log and its exit status go to files of its own, reported in order below.
run_target() {
    local target=$1 subject=${1#fuzz_}
    mkdir -p "$work/$subject" "$work/artifacts-$subject"
    cp -r "tests/fuzz/corpus/$subject/." "$work/$subject/" 2>/dev/null || true
    local status=0
    build-fuzz/fuzz/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=0 -artifact_prefix="$work/artifacts-$subject/" "$work/$subject" \
        >"$work/$target.log" 2>&1 || status=$?
    echo "$status" >"$work/$target.status"
}

parallel=$(nproc)
[ "$parallel" -gt 4 ] && parallel=4
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
    run_target "$target" &
done
wait

failed=()
for target in "${targets[@]}"; do
    subject=${target#fuzz_}
    echo "== $target for ${seconds}s"
    if [ "$(cat "$work/$target.status")" != 0 ]; then
        tail -n 60 "$work/$target.log"
        mkdir -p build-fuzz/artifacts
        cp -r "$work/artifacts-$subject/." build-fuzz/artifacts/ 2>/dev/null || true
        echo "$target FAILED (inputs kept in build-fuzz/artifacts/)"
        failed+=("$target")
    else
        grep -E '^Done [0-9]+ runs' "$work/$target.log" || true
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzz targets that failed: ${failed[*]}"
    exit 1
fi
echo "All fuzz targets ran clean."
