#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators with no
# warning, and agree with each other: the metainfo's launchable is this desktop
# entry, its binary is the one the entry runs, and both name the same media types.
#   validate_metadata.sh DATA_DIR
set -uo pipefail
data="$1"
status=0
fail() { echo "FAIL: $*"; status=1; }

for tool in appstreamcli desktop-file-validate; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

shopt -s nullglob
metainfos=("$data"/*.metainfo.xml)
((${#metainfos[@]} == 1)) || { echo "FAIL: expected one metainfo file in $data, found ${#metainfos[@]}"; exit 1; }
metainfo="${metainfos[0]}"
entry="$data/mossgrove.desktop"

# --strict fails on warnings too; only pedantic notes may remain.
appstreamcli validate --no-net --strict "$metainfo" || fail "appstreamcli rejects $(basename "$metainfo")"

# desktop-file-validate exits 0 on warnings, so any line it prints fails.
report=$(desktop-file-validate "$entry" 2>&1)
[ -z "$report" ] || fail "desktop-file-validate: $report"

# The file is named after the component id, as AppStream requires.
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
[ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "the metainfo file is not named after its id '$id'"

launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ "$launchable" = "$(basename "$entry")" ] || fail "the launchable is '$launchable', not $(basename "$entry")"

binary=$(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$metainfo")
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "${exec_line%% *}" = "$binary" ] || fail "the entry runs '${exec_line%% *}' but the metainfo provides '$binary'"
[[ " $exec_line " == *" %f "* ]] || fail "Exec=$exec_line does not take the file to open (%f)"

metainfo_types=$(sed -n 's:.*<mediatype>\(.*\)</mediatype>.*:\1:p' "$metainfo" | sort)
entry_types=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n' | sed '/^$/d' | sort)
for type in application/x-gameboy-rom application/x-gameboy-color-rom; do
    grep -qx "$type" <<<"$entry_types" || fail "the desktop entry does not open $type"
done
[ "$metainfo_types" = "$entry_types" ] ||
    fail "media types differ: metainfo [$(echo $metainfo_types)], desktop entry [$(echo $entry_types)]"

((status == 0)) && echo "PASS"
exit $status
