#!/usr/bin/env bash
# "mossgrove ROM --level N" as a user starts it: the real editor on an Xvfb
# screen of its own comes up with the ROM open and level N read, so that the
# canvas on the screen is level N of the ROM, and the ROM is left as it was.
#
#   level_at_start.sh MOSSGROVE CANVAS_CHECK MAKE_DEMO_ROM
#
# Exits 77 (skipped) when Xvfb, xdotool or xwd is missing.
set -uo pipefail
readonly app_bin=$1 check_bin=$2 demo_bin=$3
readonly level=7
source "$(dirname "$(readlink -f "$0")")/../support/proc_files.sh"
source "$(dirname "$(readlink -f "$0")")/../support/x_screen.sh"
x_tools_present || { echo "SKIP: Xvfb, xdotool or xwd is not installed (scripts/setup.sh installs them)"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/mossgrove-level.XXXXXX")
xvfb_pid="" app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -f "$work/check.log" ] && cat "$work/check.log"
    [ -f "$work/app.log" ] && { echo "--- editor output"; cat "$work/app.log"; }
    exit 1
}

"$demo_bin" "$work/demo.gb" >/dev/null || fail "cannot write the demo ROM"
cp "$work/demo.gb" "$work/original.gb"
start_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u SESSION_MANAGER -u WAYLAND_DISPLAY \
    HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=0 NO_AT_BRIDGE=1 \
    "$app_bin" "$work/demo.gb" --level "$level" >"$work/app.log" 2>&1 &
app_pid=$!

canvas_shows_level "$work/demo.gb" "$level" "$check_bin" "$work" 30 ||
    fail "the canvas on the screen is not level $level of the ROM"
kill -0 "$app_pid" 2>/dev/null || fail "the editor ended"
[ -n "$(open_descriptor "$app_pid" "$work/demo.gb")" ] || fail "the editor does not have the ROM open"
cmp -s "$work/demo.gb" "$work/original.gb" || fail "the ROM was changed"
echo "PASS: level $level read at start"
