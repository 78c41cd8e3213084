#!/usr/bin/env bash
# make_demo_rom's command line: --help and -h print the usage and write
# nothing; an unknown option or a wrong number of arguments is a usage error
# (status 2) that writes nothing; a path gets the 64 KiB demo ROM.
#   demo_rom_usage.sh MAKE_DEMO_ROM
set -uo pipefail
readonly demo_bin=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/mossgrove-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# The tool runs in a folder of its own, which must stay empty on every error.
mkdir "$work/run" && cd "$work/run" || fail "no scratch folder"

while IFS='|' read -r arguments want_status want_out want_err; do
    read -ra argv <<<"$arguments"
    "$demo_bin" "${argv[@]}" >"$work/out" 2>"$work/err"
    status=$?
    out=$(cat "$work/out") err=$(cat "$work/err")
    [ "$status" -eq "$want_status" ] || fail "make_demo_rom $arguments: status $status, not $want_status"
    [ -z "$want_out" ] || grep -qF -- "$want_out" <<<"$out" || fail "make_demo_rom $arguments: no '$want_out' on stdout: $out"
    [ -z "$want_err" ] || grep -qF -- "$want_err" <<<"$err" || fail "make_demo_rom $arguments: no '$want_err' on stderr: $err"
    [ -z "$(ls -A)" ] || fail "make_demo_rom $arguments wrote $(ls -A)"
done <<CASES
--help|0|usage: make_demo_rom OUTPUT_PATH|
-h|0|usage: make_demo_rom OUTPUT_PATH|
--bogus|2||unknown option --bogus
-x|2||unknown option -x
|2||usage: make_demo_rom OUTPUT_PATH
a.gb b.gb|2||usage: make_demo_rom OUTPUT_PATH
--help a.gb|2||usage: make_demo_rom OUTPUT_PATH
CASES

out=$("$demo_bin" demo.gb) || fail "make_demo_rom demo.gb failed"
[ "$out" = "$work/run/demo.gb" ] || fail "make_demo_rom demo.gb printed '$out', not $work/run/demo.gb"
[ "$(stat -c %s demo.gb)" -eq 65536 ] || fail "demo.gb is $(stat -c %s demo.gb) bytes, not 64 KiB"
"$demo_bin" ./-dash.gb >/dev/null && [ -f ./-dash.gb ] || fail "a name starting with a dash cannot be written as ./-name"
echo "PASS"
