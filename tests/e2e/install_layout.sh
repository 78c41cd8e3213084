#!/usr/bin/env bash
# `cmake --install` puts the editor where a desktop finds it: the binary, the
# menu entry, the icons, the software centre's metainfo, the manual page, the
# licence and the changelog under the prefix.
#   install_layout.sh BUILD_DIR
set -euo pipefail
prefix=$(mktemp -d "${TMPDIR:-/tmp}/mossgrove-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

cmake --install "$1" --prefix "$prefix" >/dev/null

status=0
for file in bin/mossgrove share/applications/mossgrove.desktop \
    share/icons/hicolor/256x256/apps/mossgrove.png share/icons/hicolor/scalable/apps/mossgrove.svg \
    share/metainfo/io.github.mossgrove.Mossgrove.metainfo.xml share/man/man1/mossgrove.1.gz \
    share/doc/mossgrove/copyright share/doc/mossgrove/changelog.gz; do
    [ -s "$prefix/$file" ] || { echo "FAIL: $file was not installed"; status=1; }
done
[ -x "$prefix/bin/mossgrove" ] || { echo "FAIL: bin/mossgrove is not executable"; status=1; }

entry="$prefix/share/applications/mossgrove.desktop"
for line in "Type=Application" "Exec=mossgrove %f" "Icon=mossgrove" "Name=Mossgrove"; do
    grep -qx "$line" "$entry" || { echo "FAIL: the desktop entry lacks $line"; status=1; }
done
for file in share/man/man1/mossgrove.1.gz share/doc/mossgrove/changelog.gz; do
    gzip -t "$prefix/$file" 2>/dev/null || { echo "FAIL: $file is not gzip data"; status=1; }
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || status=1
fi
((status == 0)) && echo "PASS"
exit $status
