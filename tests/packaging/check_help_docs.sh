#!/usr/bin/env bash
# Every command line that "mossgrove --help" lists is described in the README's
# Command line section and in the manual page's synopsis, and every example
# it gives is in the README.
#   check_help_docs.sh MOSSGROVE README PAGE
set -uo pipefail
binary="$1" readme="$2" page="$3"
status=0
fail() { echo "FAIL: $*"; status=1; }
command -v groff >/dev/null || { echo "FAIL: groff is missing (scripts/setup.sh installs groff-base)"; exit 1; }

help=$(QT_QPA_PLATFORM=offscreen "$binary" --help) || { echo "FAIL: $binary --help failed"; exit 1; }
section=$(sed -n '/^## Command line/,/^## /p' "$readme")
[ -n "$section" ] || fail "the README has no Command line section"
man=$(groff -man -Tutf8 -rLL=200n "$page" 2>/dev/null | sed 's/.\x08//g' | tr -s ' ')

# Usage lines: "  mossgrove ..." up to two spaces (a line may go on with a comment).
synopses=$(sed -n '/^Usage:/,/^$/p' <<<"$help" | sed -n 's/^  \(mossgrove [^ ].*\)$/\1/p' | sed 's/  .*//')
[ -n "$synopses" ] || fail "no usage lines in --help"
while IFS= read -r synopsis; do
    grep -qF -- "    $synopsis" <<<"$section" || fail "the README's Command line section lacks '$synopsis'"
    grep -qF -- "$synopsis" <<<"$man" || fail "the manual page lacks '$synopsis'"
done <<<"$synopses"

examples=$(sed -n '/^Examples:/,$p' <<<"$help" | sed -n 's/^  \(mossgrove .*\)$/\1/p')
[ -n "$examples" ] || fail "no examples in --help"
while IFS= read -r example; do
    grep -qxF -- "    $example" <<<"$section" || fail "the README's Command line section lacks the example '$example'"
done <<<"$examples"

((status == 0)) && echo "PASS"
exit $status
