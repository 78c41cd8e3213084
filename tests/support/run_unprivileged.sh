#!/usr/bin/env bash
# Runs a test program as an unprivileged user when started as root. Root reads
# and writes any file, so the cases that take a folder's or a file's rights
# away skip under root; run this way they run, also in CI (which runs as root),
# and a skipped case fails the run.
#   run_unprivileged.sh PROGRAM [ARGS...]
set -euo pipefail
program=$1
shift
if [ "$(id -u)" -ne 0 ]; then
    exec "$program" "$@"
fi

# The build folder may lie where another user cannot reach it: the program (and
# the sanitizers' suppressions) are copied into a folder of that user's own.
work=$(mktemp -d "${TMPDIR:-/tmp}/mossgrove-unprivileged.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/"
mkdir "$work/tmp" "$work/home"
if [[ "${LSAN_OPTIONS:-}" =~ suppressions=([^:]+) ]]; then
    cp "${BASH_REMATCH[1]}" "$work/lsan.supp"
    LSAN_OPTIONS=${LSAN_OPTIONS/${BASH_REMATCH[1]}/$work/lsan.supp}
    export LSAN_OPTIONS
fi
chmod 755 "$work"
chown -R 65534:65534 "$work"

output="$work/output.txt"
status=0
(cd "$work" && HOME="$work/home" TMPDIR="$work/tmp" XDG_RUNTIME_DIR= \
    setpriv --reuid=65534 --regid=65534 --clear-groups -- "$work/$(basename "$program")" "$@") >"$output" 2>&1 ||
    status=$?
cat "$output"
if grep -q '\[  SKIPPED \]' "$output"; then
    echo "FAIL: a case skipped although it ran without root's rights"
    exit 1
fi
exit "$status"
