#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite
# headless: the program as it ships in a normal build (g++), with the checks of
# that program and its package; the test suites under AddressSanitizer and
# UndefinedBehaviorSanitizer, built with clang (each suite is compiled and run
# once, there), with the fuzz targets' short regression runs beside them;
# last the file layer built for Windows with its table run under wine.
# MOSSGROVE_SKIP_SANITIZERS=1 runs the suites in the normal build instead, and
# no fuzz targets. Each stage prints the time and the CPU time spent so far.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"

"$root/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen

# ccache, where it is installed, makes a second run quick, also from another
# clone; the sloppiness lets it cache files built with a precompiled header.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
sanitizers=1
[ "${MOSSGROVE_SKIP_SANITIZERS:-0}" != 1 ] || sanitizers=0

# CPU time (user and system) of everything run so far, read through bash's
# `times` in this shell (a subshell starts its count afresh).
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
stage() {
    times >"$times_file"
    local cpu
    cpu=$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] } printf "%d", t }' "$times_file")
    echo "== $* ($SECONDS s so far, $cpu s of CPU)"
}

run_suite() {
    local build="$1"; shift
    stage "Build and test in ${build##*/}"
    cmake -S "$root" -B "$build" "$@" >/dev/null
    cmake --build "$build" -j"$jobs"
    ctest --test-dir "$build" --output-on-failure -j"$jobs"
}

# With the sanitizers on, the normal build leaves the suites to theirs. The
# benchmarks are compiled there, optimised as they are meant to run, so that
# none of them falls behind the code it times; no test runs them. The options
# are named, since scripts/run.sh may have made the folder without them.
suites=ON
if ((sanitizers)); then suites=OFF; fi
run_suite "$root/build" "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOSSGROVE_BUILD_TESTS=ON \
    -DMOSSGROVE_TEST_SUITES=$suites -DMOSSGROVE_BUILD_BENCH=ON

if ((sanitizers)); then
    # clang builds this one: it compiles the suites under the sanitizers in
    # half the time g++ takes, and the normal build is g++'s. A folder left
    # from a g++ build starts afresh: CMake would drop its options on the switch.
    if [ -f "$root/build-sanitize/CMakeCache.txt" ] &&
        ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$root/build-sanitize/CMakeCache.txt"; then
        rm -rf "$root/build-sanitize"
    fi
    # Nor does it go through ccache: with clang's precompiled headers a first
    # build through an empty cache took 390 s here, against 253 s without.
    # The fuzz targets are built here too, under the same sanitizers, each
    # running a fixed number of inputs from its seed corpus as a test: a
    # regression run, not a search. Line tables (-g1) are all the debug
    # information the sanitizers' reports use: the folder is a third smaller
    # than with full -g, and compiles a little sooner. LLVM's linker links the
    # hundred programs in a third of the CPU time GNU ld takes.
    run_suite "$root/build-sanitize" -DCMAKE_CXX_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DMOSSGROVE_SANITIZE=ON -DMOSSGROVE_FUZZ=ON \
        -DMOSSGROVE_BUILD_BENCH=OFF -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld \
        -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld
fi

# The file layer as a Windows program, in a build folder of its own: MinGW-w64
# builds it and its table test, CTest runs that under wine. It takes half a
# minute and is the one check of the Windows code, so it runs also when the
# sanitizer builds are skipped.
stage "The file layer for Windows (MinGW-w64), its table under wine"
cmake -S "$root" -B "$root/build-mingw" "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" -DMOSSGROVE_PLATFORM_ONLY=ON >/dev/null
cmake --build "$root/build-mingw" -j"$jobs"
ctest --test-dir "$root/build-mingw" --output-on-failure --no-tests=error -j"$jobs"
stage "All passed"
