#!/usr/bin/env bash
# Installs what is missing, builds Mossgrove, writes a demo ROM and starts the
# editor with it open and its level 1 read.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"

# Only what building and running need: the test tools are scripts/test.sh's.
"$root/scripts/setup.sh" --run

# ccache, where it is installed, makes a rebuild quick, also from another
# clone; the sloppiness lets it cache files built with a precompiled header.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
# A new build folder leaves out the tests and benchmarks, whose packages the
# run command does not install; one the test command made keeps its own.
options=()
[ -f "$build/CMakeCache.txt" ] || options=(-DMOSSGROVE_BUILD_TESTS=OFF -DMOSSGROVE_BUILD_BENCH=OFF)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "${options[@]}" >/dev/null
# The editor's target brings its plugins along (the Game Boy view, scripting).
cmake --build "$build" -j"$(nproc)" --target mossgrove make_demo_rom

# The build writes where it put the programs; a stale binary elsewhere in an
# old build folder is never started.
# shellcheck source=/dev/null
source "$build/programs.env"

demo="$build/demo/snoopy-demo.gb"
mkdir -p "$build/demo"
[ -f "$demo" ] || "$make_demo_rom" "$demo" >/dev/null
echo "Demo ROM: $demo  (a made-up cartridge; the editor opens it now, with level 1 read)"
exec "$mossgrove" "$demo" --level 1
