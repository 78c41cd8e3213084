#!/usr/bin/env bash
# Installs the Debian packages Mossgrove needs to build, run and test; quick
# when everything is there already.
set -euo pipefail

packages=(
    build-essential cmake qt6-base-dev qt6-base-dev-tools libgl-dev
    libgtest-dev libbenchmark-dev zlib1g-dev
    xvfb xdotool x11-apps imagemagick fonts-dejavu-core desktop-file-utils
    appstream dpkg-dev file groff-base ccache qt6-qpa-plugins
    clang libclang-rt-14-dev
    libmgba-dev qt6-multimedia-dev qt6-declarative-dev
    g++-mingw-w64-x86-64 wine64
)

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
