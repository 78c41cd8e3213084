#!/usr/bin/env bash
# Installs the Debian packages Mossgrove needs; quick when everything is there
# already.
#   setup.sh         what building, running and testing need (scripts/test.sh)
#   setup.sh --run   only what building and running the editor need, with its
#                    Game Boy view and scripting (scripts/run.sh)
set -euo pipefail

# Building and running: the compiler and CMake, Qt with its platform plugins and
# a font, zlib (TMX import), mGBA's core and Qt Multimedia (the Game Boy view),
# Qt's Qml module (scripting).
run_packages=(
    build-essential cmake qt6-base-dev qt6-base-dev-tools libgl-dev zlib1g-dev
    qt6-qpa-plugins fonts-dejavu-core
    libmgba-dev qt6-multimedia-dev qt6-declarative-dev
)
# What the tests add: GoogleTest and Google Benchmark; clang with its sanitizer
# and libFuzzer runtimes and LLVM's linker (the suites' and the fuzz targets'
# build); MinGW-w64
# and wine (the file layer for Windows); Xvfb, xdotool and xwd (x11-apps) for
# the end-to-end runs; the package and desktop-file checks (dpkg-dev, file,
# appstream, desktop-file-utils, groff-base); ccache, from which the run
# command's test builds its copy of the tree; ImageMagick for fuzz/make_corpus.sh.
test_packages=(
    libgtest-dev libbenchmark-dev
    clang libclang-rt-14-dev lld
    g++-mingw-w64-x86-64 wine64
    xvfb xdotool x11-apps
    dpkg-dev file appstream desktop-file-utils groff-base
    ccache imagemagick
)

packages=("${run_packages[@]}")
case "${1:-}" in
    --run) ;;
    "") packages+=("${test_packages[@]}") ;;
    *) echo "usage: $0 [--run]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
