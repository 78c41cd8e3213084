#!/usr/bin/env bash
# Installs what is missing, builds Mossgrove, writes a demo ROM and starts the editor.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target mossgrove make_demo_rom
demo="$build/demo/snoopy-demo.gb"
mkdir -p "$build/demo"
[ -f "$demo" ] || "$build/tools/make_demo_rom" "$demo" >/dev/null
echo "Demo ROM: $demo  (a made-up cartridge; open it with File > Open ROM...)"
exec "$build/mossgrove"
