#!/usr/bin/env bash
# The editor as a user meets it: the real mossgrove binary in its own Xvfb
# server, driven only by X input events. It opens a copy of the demo ROM
# through the file dialog, reads a level picked with the selector's arrow,
# paints one cell, writes the level and quits. Then the ROM must differ from
# the original in exactly the painted map byte, and the canvas on the screen
# must match the canvas computed from the ROM.
#
#   edit_level.sh MOSSGROVE CANVAS_CHECK MAKE_DEMO_ROM
#
# Exits 77 (skipped) when Xvfb, xdotool or xwd is missing.
set -uo pipefail

readonly skip=77
readonly app_bin=$1 check_bin=$2 demo_bin=$3

for tool in Xvfb xdotool xwd; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"; exit $skip; }
done

# What the test does, in client-area pixels of the main window.
readonly level=6                   # five clicks on the selector's right arrow from 1
readonly paint_tile=38             # palette row 5, column 3
readonly paint_column=6 paint_row=2
readonly selector_right_arrow=(275 36)
readonly read_button=(220 60) write_button=(220 84)
readonly palette_cell=($((280 + 18 * (paint_tile % 7) + 8)) $((144 + 18 * (paint_tile / 7) + 8)))
readonly canvas_cell=($((8 + 16 * paint_column + 8)) $((8 + 16 * paint_row + 8)))
readonly canvas_origin=(8 8)
readonly compact_client_height=305
readonly level_map_table=$((0x60AD))
readonly painted_offset=$((level_map_table + 72 * (level - 1) + 9 * paint_row + paint_column))

work=$(mktemp -d "${TMPDIR:-/tmp}/mossgrove-e2e.XXXXXX")
xvfb_pid="" app_pid="" passed=0

cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    if ((passed)); then rm -rf "$work"; else echo "Kept for inspection: $work"; fi
}
trap cleanup EXIT

step() { echo "[${SECONDS}s] $*"; }

fail() {
    echo "FAIL: $*"
    [ -n "${DISPLAY:-}" ] && xwd -root -silent -out "$work/failure.xwd" 2>/dev/null
    [ -f "$work/app.log" ] && { echo "--- editor output"; cat "$work/app.log"; }
    exit 1
}

# Waits up to $1 seconds for a visible window whose title matches $2; prints its id.
wait_window() {
    timeout "$1" xdotool search --sync --onlyvisible --name "$2" 2>/dev/null | head -n 1
}

# Waits up to $1 seconds until no visible window's title matches $2.
wait_window_gone() {
    local deadline=$((SECONDS + $1))
    while xdotool search --onlyvisible --name "$2" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# Focuses window $1 and presses key $2 until a window titled $3 shows (three
# tries); prints its id.
press_for_window() {
    local shown=""
    for _ in 1 2 3; do
        timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null
        xdotool key "$2"
        shown=$(wait_window 10 "$3")
        [ -n "$shown" ] && break
    done
    echo "$shown"
}

# Clicks the left button $3 times (default once) at a client-area position of
# the main window. (mousemove --sync onto the pointer's own position stalls.)
click_client() {
    xdotool mousemove --sync $((win_x + $1)) $((win_y + menu_height + $2))
    xdotool click --repeat "${3:-1}" --delay 250 1
    sleep 0.2
}

# --- The ROM and the display.
"$demo_bin" "$work/original.gb" >/dev/null || fail "cannot write the demo ROM"
cp "$work/original.gb" "$work/demo.gb"

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not report its display"
export DISPLAY=":$(head -n 1 "$work/display")"

# --- The editor: Qt's own widget file dialog (no desktop theme, no portal),
# its home folder in the test's folder.
env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u SESSION_MANAGER \
    HOME="$work" QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=generic QT_ACCESSIBILITY=0 NO_AT_BRIDGE=1 \
    "$app_bin" >"$work/app.log" 2>&1 &
app_pid=$!

window=$(wait_window 30 '^Mossgrove v1\.0$')
[ -n "$window" ] || fail "the main window did not appear"
eval "$(xdotool getwindowgeometry --shell "$window")"
win_x=$X win_y=$Y
menu_height=$((HEIGHT - compact_client_height))
((WIDTH == 409 && menu_height > 0 && menu_height < 60)) || fail "unexpected window size ${WIDTH}x$HEIGHT"
echo "main window $window at $win_x,$win_y, ${WIDTH}x$HEIGHT, menu bar $menu_height pixels"

# No window manager: keep the pointer on the window and give it the keyboard.
xdotool mousemove --sync $((win_x + 200)) $((win_y + 100))

step "Ctrl+O, then the path typed into the file dialog"
dialog=$(press_for_window "$window" ctrl+o '^Open ROM\.\.\.$')
[ -n "$dialog" ] || fail "Ctrl+O did not show the Open ROM... dialog"
timeout 5 xdotool windowfocus --sync "$dialog" 2>/dev/null
sleep 0.3
xdotool type --delay 15 "$work/demo.gb"
sleep 0.3
for _ in 1 2 3; do
    xdotool key Return
    wait_window_gone 3 '^Open ROM\.\.\.$' && break
done
wait_window_gone 1 '^Open ROM\.\.\.$' || fail "the file dialog did not accept $work/demo.gb"
sleep 0.5

# --- Level n with the selector's arrow, read it, paint one cell, write it.
step "level $level: selector arrow, Read, palette tile $paint_tile, cell $paint_column,$paint_row, Write"
timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null
click_client "${selector_right_arrow[@]}" $((level - 1))
click_client "${read_button[@]}"
click_client "${palette_cell[@]}"
click_client "${canvas_cell[@]}"
click_client "${write_button[@]}"

# The write is done once the file differs from the original.
for _ in $(seq 100); do
    diff_lines=$(cmp -l "$work/original.gb" "$work/demo.gb" 2>/dev/null)
    [ -n "$diff_lines" ] && break
    sleep 0.1
done
[ -n "$diff_lines" ] || fail "the ROM file was not changed"

# --- The canvas on the screen against the canvas computed from the ROM
# (retried: the last repaint may still be on its way).
step "comparing the canvas on the screen with the ROM"
canvas_x=$((win_x + canvas_origin[0])) canvas_y=$((win_y + menu_height + canvas_origin[1]))
matched=0
for _ in $(seq 20); do
    xwd -root -silent -out "$work/screen.xwd" || fail "xwd could not dump the screen"
    if "$check_bin" "$work/demo.gb" "$level" "$work/screen.xwd" "$canvas_x" "$canvas_y" "$work" >"$work/check.log"; then
        matched=1
        break
    fi
    sleep 0.25
done
cat "$work/check.log"
((matched)) || fail "the canvas on the screen is not level $level of the ROM"

# --- Ctrl+Q answered No keeps the editor; File > Exit answered Yes ends it.
step "Ctrl+Q answered No, then File > Exit answered Yes"
box=$(press_for_window "$window" ctrl+q '^Exit$')
[ -n "$box" ] || fail "Ctrl+Q did not ask the quit question"
timeout 5 xdotool windowfocus --sync "$box" 2>/dev/null
xdotool key Escape
wait_window_gone 5 '^Exit$' || fail "Escape did not answer the quit question"
kill -0 "$app_pid" 2>/dev/null || fail "the editor ended although the quit question was answered No"

timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null
xdotool mousemove --sync $((win_x + 18)) $((win_y + menu_height / 2)) click 1
sleep 0.3
# Nothing is selected yet: the first Down selects "Open ROM...", then "Close ROM",
# "Create Patch...", "Backups...", "Export Tiles...", "Import Tiles..." and "Exit"
# (separators are skipped).
xdotool key Down Down Down Down Down Down Down Return
box=$(wait_window 15 '^Exit$')
[ -n "$box" ] || fail "File > Exit did not ask the quit question"
timeout 5 xdotool windowfocus --sync "$box" 2>/dev/null
xdotool key Return
for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "the editor is still running after Exit was answered Yes"
wait "$app_pid"
status=$?
app_pid=""
((status == 0)) || fail "the editor exited with status $status"

# --- Exactly the painted map byte changed, to the painted metatile.
mapfile -t changed < <(cmp -l "$work/original.gb" "$work/demo.gb")
read -r offset _ new_value <<<"${changed[0]:-0 0 0}"
if ((${#changed[@]} != 1 || offset - 1 != painted_offset || 8#$new_value != paint_tile)); then
    echo "bytes that differ (1-based offset, old, new; octal values):"
    printf '  %s\n' "${changed[@]:0:20}"
    fail "expected only byte $painted_offset to change, to $paint_tile"
fi
echo "ROM: only byte $(printf '0x%X' "$painted_offset") changed, to metatile $paint_tile"
passed=1
echo "PASS"
