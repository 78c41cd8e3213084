#!/usr/bin/env bash
# Writes the seed corpora in corpus/ with the project's own tools: the demo
# cartridge, and the files the mossgrove commands export and make from it.
# Run it again only to renew the seeds; reproducers of fixed faults are kept
# beside them (named after the fault) and are not made here.
#   make_corpus.sh MOSSGROVE MAKE_DEMO_ROM
set -euo pipefail
readonly mossgrove=$1 make_demo_rom=$2
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d "${TMPDIR:-/tmp}/mossgrove-corpus.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=offscreen
cd "$work"
"$make_demo_rom" demo.gb >/dev/null

seeds() { mkdir -p "$here/corpus/$1"; echo "$here/corpus/$1"; }

# The ROM open target's seeds are ROM images: its test writes them each run
# (make_rom_seeds.sh), so none is kept in the tree.

json=$(seeds fuzz_json_import)
"$mossgrove" export demo.gb --output "$json/level1.json" --level 1 >/dev/null
"$mossgrove" export demo.gb --output "$json/level86.json" --level 86 >/dev/null

tmx=$(seeds fuzz_tmx_import)
"$mossgrove" export demo.gb --output level7.tmx --level 7 >/dev/null
cp level7.tmx "$tmx/level7-csv.tmx"
# The same map in the other layer encodings Tiled writes.
python3 - level7.tmx "$tmx" <<'PY'
import base64, gzip, re, struct, sys, zlib
source, folder = sys.argv[1], sys.argv[2]
text = open(source).read()
csv = re.search(r'<data encoding="csv">(.*?)</data>', text, re.S)
gids = [int(g) for g in csv.group(1).replace('\n', '').split(',')]
raw = b''.join(struct.pack('<I', g) for g in gids)
def variant(name, data):
    open(f'{folder}/level7-{name}.tmx', 'w').write(text[:csv.start()] + data + text[csv.end():])
variant('base64', '<data encoding="base64">' + base64.b64encode(raw).decode() + '</data>')
variant('zlib', '<data encoding="base64" compression="zlib">' + base64.b64encode(zlib.compress(raw)).decode() + '</data>')
variant('gzip', '<data encoding="base64" compression="gzip">' + base64.b64encode(gzip.compress(raw, mtime=0)).decode() + '</data>')
variant('tiles', '<data>' + ''.join(f'<tile gid="{g}"/>' for g in gids) + '</data>')
PY

# The tiles PNG as the export writes it, and the same pixels in true colour.
tiles=$(seeds fuzz_tiles_png)
"$mossgrove" export-tiles demo.gb --output "$tiles/demo-tiles.png" >/dev/null
if command -v convert >/dev/null; then
    convert "$tiles/demo-tiles.png" -define png:color-type=2 "$tiles/demo-tiles-rgb.png"
fi

# Patches from the demo cartridge to: an edited copy, a shorter and a longer file.
cp demo.gb edited.gb
"$mossgrove" import edited.gb "$json/level1.json" --level 2 >/dev/null
"$mossgrove" checksum edited.gb --fix >/dev/null
head -c 40000 edited.gb >shorter.gb
{ cat edited.gb; head -c 3000 demo.gb; } >longer.gb
ips=$(seeds fuzz_ips_apply)
bps=$(seeds fuzz_bps_apply)
for target in edited shorter longer; do
    "$mossgrove" patch demo.gb "$target.gb" --output "$ips/$target.ips" >/dev/null
    "$mossgrove" patch demo.gb "$target.gb" --output "$target.bps" >/dev/null
    # The BPS target's first byte chooses which CRC-32s it mends: none, or both.
    { printf '\x00'; cat "$target.bps"; } >"$bps/$target.bps"
    { printf '\x03'; cat "$target.bps"; } >"$bps/$target-mended.bps"
done
