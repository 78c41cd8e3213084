#!/usr/bin/env bash
# The editor's program (window and command line) loads no library of Qt's Qml
# module, directly or through another library: the scripting plugin alone does.
#   no_qml_linked.sh MOSSGROVE PLUGIN_OR_EMPTY
set -uo pipefail
binary="$1" plugin="${2:-}"
status=0
fail() { echo "FAIL: $*"; status=1; }
needed=$(ldd "$binary" | awk '{print $1}')
[ -n "$needed" ] || fail "ldd listed nothing for $binary"
grep -E '^libQt6(Qml|Quick)' <<<"$needed" && fail "$binary loads Qt's Qml module"
readelf -d "$binary" | grep -q 'libQt6Qml' && fail "$binary names libQt6Qml as needed"
# The plugin, when it was built, is what does.
if [ -n "$plugin" ]; then
    readelf -d "$plugin" | grep -q 'libQt6Qml' || fail "the scripting plugin $plugin does not link libQt6Qml"
fi
((status == 0)) && echo "PASS"
exit $status
