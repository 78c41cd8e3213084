#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite
# headless: once in a normal build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"

"$root/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen

run_suite() {
    local build="$1"; shift
    cmake -S "$root" -B "$build" "$@" >/dev/null
    cmake --build "$build" -j"$jobs"
    ctest --test-dir "$build" --output-on-failure -j"$jobs"
}

run_suite "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo

if [ "${MOSSGROVE_SKIP_SANITIZERS:-0}" != 1 ]; then
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
    run_suite "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DMOSSGROVE_SANITIZE=ON -DMOSSGROVE_BUILD_BENCH=OFF
fi
