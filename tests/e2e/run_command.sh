#!/usr/bin/env bash
# The README's run command, as a newcomer meets it: in a fresh copy of the
# working tree, ./scripts/run.sh builds, writes the demo ROM and leaves the
# editor running with that ROM open for reading and writing.
#   run_command.sh SOURCE_DIR
set -uo pipefail
readonly source_dir=$1
source "$(dirname "$(readlink -f "$0")")/../support/proc_files.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/mossgrove-run.XXXXXX")
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; tail -n 30 "$work/run.log" 2>/dev/null; exit 1; }

# The files git tracks or would track, as they stand in the working tree: no
# build folder comes along.
clone="$work/clone"
mkdir -p "$clone"
git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    (cd "$source_dir" && xargs -0 cp --parents -t "$clone" 2>/dev/null)
[ -x "$clone/scripts/run.sh" ] || fail "the copy of the working tree has no scripts/run.sh"

# The same ccache folder as the test command's build, so the copy compiles from
# the cache; asked before the cache folder of the editor is moved below.
if command -v ccache >/dev/null; then
    CCACHE_DIR=$(ccache -k cache_dir) && export CCACHE_DIR
fi
export QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
(cd "$clone" && exec ./scripts/run.sh) </dev/null >"$work/run.log" 2>&1 &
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
# Still running a few seconds later: the window came up and stayed.
sleep 3
kill -0 "$pid" 2>/dev/null || fail "the editor ended soon after it started"
grep -q "Demo ROM: $rom" "$work/run.log" || fail "the script did not say where the demo ROM is"
echo "PASS: editor running with the demo ROM after ${SECONDS} s"
