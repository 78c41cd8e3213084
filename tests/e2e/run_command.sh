#!/usr/bin/env bash
# The README's run command, as a newcomer meets it: in a fresh copy of the
# source tree without git, as a source tarball unpacks, ./scripts/run.sh
# builds, writes the demo ROM and leaves the editor running with that ROM open
# for reading and writing and its level 1 read: on an Xvfb screen of its own
# the canvas shows level 1 of the demo ROM (without Xvfb the editor runs
# offscreen and only the open ROM is checked). Both plugins come with it: the
# copy's `mossgrove script` runs a script, and on the Xvfb screen F5 loads the
# Game Boy view's plugin from the build.
#   run_command.sh SOURCE_DIR CANVAS_CHECK
set -uo pipefail
readonly source_dir=$1 check_bin=$2
source "$(dirname "$(readlink -f "$0")")/../support/proc_files.sh"
source "$(dirname "$(readlink -f "$0")")/../support/x_screen.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/mossgrove-run.XXXXXX")
pid="" xvfb_pid=""
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -f "$work/check.log" ] && cat "$work/check.log"
    tail -n 30 "$work/run.log" 2>/dev/null
    exit 1
}

# The tree as a source tarball holds it: everything but git's own folder and
# the build folders (/build*, /.build*), copied with tar instead of git.
clone="$work/clone"
mkdir -p "$clone"
tar -C "$source_dir" --anchored --exclude=./.git --exclude='./build*' --exclude='./.build*' -cf - . |
    tar -C "$clone" -xf - || fail "the source tree could not be copied"
[ -x "$clone/scripts/run.sh" ] || fail "the copy of the source tree has no scripts/run.sh"
[ ! -e "$clone/.git" ] && [ ! -e "$clone/build" ] || fail "the copy holds git's folder or a build folder"

# Nor does the run command need git: the one on the PATH while it runs fails.
mkdir -p "$work/no-git"
printf '#!/bin/sh\necho "git: not installed" >&2\nexit 127\n' >"$work/no-git/git"
chmod +x "$work/no-git/git"

# The same ccache folder as the test command's build, so the copy compiles from
# the cache; asked before the cache folder of the editor is moved below.
if command -v ccache >/dev/null; then
    CCACHE_DIR=$(ccache -k cache_dir) && export CCACHE_DIR
fi
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
screen=
if x_tools_present && start_xvfb "$work"; then
    screen=x
    export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=0 NO_AT_BRIDGE=1
    unset WAYLAND_DISPLAY XDG_CURRENT_DESKTOP DESKTOP_SESSION SESSION_MANAGER
else
    echo "Xvfb, xdotool or xwd is missing: the editor runs offscreen and its canvas is not checked"
    export QT_QPA_PLATFORM=offscreen
fi
(cd "$clone" && PATH="$work/no-git:$PATH" exec ./scripts/run.sh) </dev/null >"$work/run.log" 2>&1 &
pid=$!

rom="$clone/build/demo/snoopy-demo.gb"
deadline=$((SECONDS + 840))
opened=
while ((SECONDS < deadline)); do
    kill -0 "$pid" 2>/dev/null || fail "./scripts/run.sh ended before the editor was running"
    if [ "$(basename "$(readlink "/proc/$pid/exe" 2>/dev/null)")" = mossgrove ]; then
        opened=$(open_descriptor "$pid" "$rom")
        [ -n "$opened" ] && break
    fi
    sleep 0.5
done
[ -n "$opened" ] || fail "no editor with $rom open after $((SECONDS)) s"
flags=$(open_read_write "$pid" "$opened") || fail "the demo ROM is open with flags $flags, not for reading and writing"
if [ -n "$screen" ]; then
    canvas_shows_level "$rom" 1 "$check_bin" "$work" 30 || fail "the canvas on the screen is not level 1 of the demo ROM"
fi

# The plugins in the build's plugin folder, where the editor looks for them
# (the build's own, after the program's folder and its installed library folder).
plugins="$clone/build/plugins"
for plugin in mossgrove_gameboy.so mossgrove_scripting.so; do
    [ -f "$plugins/$plugin" ] || fail "no $plugin in $plugins: the run command did not build it"
done
# Scripting: the copy's command line runs a script on a copy of the demo ROM.
program=$(readlink "/proc/$pid/exe")
cp "$rom" "$work/script.gb"
echo 'mossgrove.log("the script", "ran");' >"$work/tiny.js"
said=$(QT_QPA_PLATFORM=offscreen "$program" script "$work/tiny.js" "$work/script.gb" 2>"$work/script.err")
status=$?
((status == 0)) && [ "$said" = "the script ran" ] ||
    fail "mossgrove script exited $status, printed \"$said\": $(cat "$work/script.err")"
# The Game Boy view: F5 plays level 1 with the core plugin from the build,
# not the message that the view is not installed.
if [ -n "$screen" ]; then
    window=$(xdotool search --onlyvisible --name '^Mossgrove v1\.0$' 2>/dev/null | head -n 1)
    [ -n "$window" ] || fail "the main window is not on the screen"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # No window manager: the pointer on the window, and the keyboard given to it.
    xdotool mousemove --sync $((X + 200)) $((Y + 100))
    loaded=
    for _ in 1 2 3; do
        timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null
        xdotool key F5
        for _ in $(seq 20); do
            loaded=$(awk -v file="$plugins/mossgrove_gameboy.so" '$NF == file {print $NF; exit}' "/proc/$pid/maps")
            [ -n "$loaded" ] && break 2
            sleep 0.5
        done
    done
    [ -n "$loaded" ] || fail "F5 did not load $plugins/mossgrove_gameboy.so"
fi

# Still running a few seconds later: the window came up and stayed.
sleep 3
kill -0 "$pid" 2>/dev/null || fail "the editor ended soon after it started"
grep -q "Demo ROM: $rom" "$work/run.log" || fail "the script did not say where the demo ROM is"
echo "PASS: editor running with the demo ROM${screen:+, level 1 on its canvas and F5 playing it}, both plugins found, after ${SECONDS} s"
