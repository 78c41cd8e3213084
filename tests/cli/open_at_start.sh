#!/usr/bin/env bash
# "mossgrove ROM" starts the editor with the ROM open, for reading and writing,
# as File > "Open ROM..." opens it, also with --level and with "-platform
# offscreen" where there is no display; "mossgrove ROM ANOTHER" and a bad
# --level are usage errors, and no display is said in words with status 2,
# instead of the toolkit's abort.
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

# Usage errors: status 2 and what is wrong, before any window.
while IFS='|' read -r arguments message; do
    read -ra argv <<<"$arguments"
    timeout 30 "$app_bin" "${argv[@]}" >"$work/out.log" 2>"$work/err.log"
    status=$?
    [ $status -eq 2 ] || fail "mossgrove $arguments: exit status $status, not 2"
    grep -qF -- "$message" "$work/err.log" || fail "mossgrove $arguments: no '$message' in: $(cat "$work/err.log")"
done <<CASES
$work/demo.gb $work/demo.gb|at most one ROM
-platform offscreen $work/demo.gb $work/demo.gb|the editor takes at most one ROM
$work/demo.gb --level 0|bad --level "0": levels are 1 to 86
$work/demo.gb --level=87|bad --level "87": levels are 1 to 86
$work/demo.gb --level|--level needs a value
$work/demo.gb --level 2 --level 3|--level is given twice
--level 3|--level needs a ROM to read the level from
-platform offscreen --level 3|--level needs a ROM to read the level from
CASES

# No display, and a display or platform that cannot start: said, status 2.
while IFS='|' read -r setting message; do
    read -ra variables <<<"$setting"
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${variables[@]}" \
        timeout 30 "$app_bin" "$work/demo.gb" --level 3 >"$work/out.log" 2>"$work/err.log"
    status=$?
    [ $status -eq 2 ] || fail "no display ($setting): exit status $status, not 2: $(cat "$work/err.log")"
    grep -qF -- "$message" "$work/err.log" || fail "no display ($setting): no '$message' in: $(cat "$work/err.log")"
    grep -q "QT_QPA_PLATFORM=offscreen" "$work/err.log" || fail "no display ($setting): no way out named"
    [ "$(grep -c . "$work/err.log")" -le 4 ] || fail "no display ($setting): more than the message: $(cat "$work/err.log")"
done <<CASES
HOME=$work|mossgrove: no display found for the editor's window.
QT_QPA_PLATFORM=xcb DISPLAY=:4711|(DISPLAY=:4711 cannot be opened)
QT_QPA_PLATFORM=no-such-platform|(QT_QPA_PLATFORM=no-such-platform cannot start)
CASES

# Waits for the editor $pid to have the ROM $1 open, for reading and writing.
wait_open() {
    local rom=$1 opened= flags
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || fail "the editor ended at start"
        opened=$(open_descriptor "$pid" "$rom")
        [ -n "$opened" ] && break
        sleep 0.1
    done
    [ -n "$opened" ] || fail "the editor did not open $rom within 10 s"
    flags=$(open_read_write "$pid" "$opened") || fail "the ROM is open with flags $flags, not for reading and writing"
}

# No display, but the toolkit's offscreen platform chosen on the command line.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$app_bin" -platform offscreen "$work/demo.gb" --level 3 \
    >"$work/app.log" 2>&1 &
pid=$!
wait_open "$work/demo.gb"
kill "$pid" && wait "$pid" 2>/dev/null
pid=

# A relative path, as a desktop entry's %f or a shell gives it.
cd "$work"
"$app_bin" demo.gb >"$work/app.log" 2>&1 &
pid=$!
wait_open "$(readlink -f "$work/demo.gb")"
echo "PASS"
