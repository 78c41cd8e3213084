#!/usr/bin/env bash
# The manual page formats without a single groff warning at the usual terminal
# widths, and documents every command, option and environment variable the
# program takes.
#   check_man_page.sh PAGE
set -uo pipefail
page="$1"
status=0
fail() { echo "FAIL: $*"; status=1; }

command -v groff >/dev/null || { echo "FAIL: groff is missing (scripts/setup.sh installs groff-base)"; exit 1; }

# A narrow terminal breaks long paths and option lists differently, so warnings
# such as "cannot adjust line" depend on the width.
for width in 60 78 100; do
    warnings=$(groff -man -Tutf8 -ww -rLL=${width}n -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "groff at ${width} columns: $warnings"
done

text=$(groff -man -Tutf8 -rLL=200n "$page" 2>/dev/null | sed 's/.\x08//g')
for section in NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS "EXIT STATUS" ENVIRONMENT FILES; do
    grep -qx "$section" <<<"$text" || fail "no $section section"
done
for word in "mossgrove export ROM --output FILE" "mossgrove import ROM FILE" \
    "mossgrove patch ORIGINAL MODIFIED --output PATCH" "mossgrove apply ROM PATCH --output FILE" \
    "mossgrove checksum ROM" --level --no-sprites --scale --fix --help --version \
    MOSSGROVE_EMULATOR XDG_DATA_HOME Mossgrove/Mossgrove/backups/; do
    grep -qF -- "$word" <<<"$text" || fail "the page does not mention '$word'"
done

((status == 0)) && echo "PASS"
exit $status
