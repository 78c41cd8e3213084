#!/usr/bin/env bash
# Writes the ROM open target's seeds into FOLDER: the demo cartridge, and the
# same cut short, cut to its header, and with another title.
#   make_rom_seeds.sh MAKE_DEMO_ROM FOLDER
set -euo pipefail
readonly make_demo_rom=$1 folder=$2
mkdir -p "$folder"
cd "$folder"
"$make_demo_rom" demo.gb >/dev/null
head -c $((0x9000)) demo.gb >cut-short.gb
head -c $((0x150)) demo.gb >header-only.gb
{ head -c $((0x139)) demo.gb; printf 'X'; tail -c +$((0x13B)) demo.gb; } >another-title.gb
