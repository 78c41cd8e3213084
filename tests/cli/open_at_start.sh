#!/usr/bin/env bash
# "mossgrove ROM" starts the editor with the ROM open, for reading and writing,
# as File > "Open ROM..." opens it; "mossgrove ROM ANOTHER" is a usage error.
#   open_at_start.sh MOSSGROVE MAKE_DEMO_ROM
set -uo pipefail
readonly app_bin=$1 demo_bin=$2
source "$(dirname "$(readlink -f "$0")")/../support/proc_files.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/mossgrove-open.XXXXXX")
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/app.log" ] && cat "$work/app.log"; exit 1; }

"$demo_bin" "$work/demo.gb" >/dev/null || fail "cannot write the demo ROM"
export QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$work/data"

# Two arguments where the editor takes one ROM.
"$app_bin" "$work/demo.gb" "$work/demo.gb" >"$work/out.log" 2>"$work/err.log"
status=$?
[ $status -eq 2 ] || fail "two ROMs: exit status $status, not 2"
grep -q "at most one ROM" "$work/err.log" || fail "two ROMs: no usage message: $(cat "$work/err.log")"

# A relative path, as a desktop entry's %f or a shell gives it.
cd "$work"
"$app_bin" demo.gb >"$work/app.log" 2>&1 &
pid=$!
rom=$(readlink -f "$work/demo.gb")
opened=
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || fail "the editor ended at start"
    opened=$(open_descriptor "$pid" "$rom")
    [ -n "$opened" ] && break
    sleep 0.1
done
[ -n "$opened" ] || fail "the editor did not open $rom within 10 s"
flags=$(open_read_write "$pid" "$opened") || fail "the ROM is open with flags $flags, not for reading and writing"
echo "PASS"
