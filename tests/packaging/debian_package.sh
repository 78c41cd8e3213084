#!/usr/bin/env bash
# `cpack -G DEB` turns the install rules into a Debian package that holds the
# program, its desktop files and its manual page under /usr, owned by root,
# with the library dependencies that dpkg-shlibdeps found in the binary.
# Needs no root: the package is built and unpacked in a temporary folder.
#   debian_package.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build="$1"
source_dir="$2"
status=0
fail() { echo "FAIL: $*"; status=1; }

for tool in cpack dpkg-deb dpkg-shlibdeps file gzip appstreamcli; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/mossgrove-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

if ! cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack -G DEB failed"
    exit 1
fi

arch=$(dpkg --print-architecture)
deb="$work/out/mossgrove_1.0_${arch}.deb"
[ -f "$deb" ] || { ls "$work/out"; echo "FAIL: cpack made no $(basename "$deb")"; exit 1; }

# --- The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = mossgrove ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = 1.0 ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
# CPack's default is devel; lintian wants a program in /usr/games for games.
[ "$(field Section)" = graphics ] || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
description=$(field Description)
[[ "$(head -n1 <<<"$description")" == *"Snoopy's Magic Show"* ]] || fail "the summary line does not name the game"
(($(wc -l <<<"$description") > 3)) || fail "the long description is missing"
grep -q "IPS and BPS" <<<"$description" || fail "the long description does not mention the patches"

depends=$(field Depends)
echo "Depends: $depends"
[ -n "$depends" ] || fail "Depends is empty"
# Each dependency as "name (>= version)"; Debian 13 adds t64 to some names.
for library in libc6 'libstdc\+\+6' libqt6core6 libqt6gui6 libqt6widgets6; do
    tr ',' '\n' <<<"$depends" | grep -qE "^ ?$library(t64)? \(>= [0-9]" ||
        fail "Depends does not name ${library//\\/} with a version"
done
# The platform plugins, without which the window cannot start; Qt loads them at
# run time, so dpkg-shlibdeps cannot find them.
tr ',' '\n' <<<"$depends" | grep -qE "^ ?qt6-qpa-plugins( |$)" || fail "Depends does not name qt6-qpa-plugins"

# --- The files.
listing=$(dpkg-deb -c "$deb")
paths=$(awk '{print $NF}' <<<"$listing" | sed 's:^\./::; s:/$::')
for file in usr/bin/mossgrove usr/share/applications/mossgrove.desktop \
    usr/share/icons/hicolor/256x256/apps/mossgrove.png usr/share/icons/hicolor/scalable/apps/mossgrove.svg \
    usr/share/metainfo/io.github.mossgrove.Mossgrove.metainfo.xml usr/share/man/man1/mossgrove.1.gz \
    usr/share/doc/mossgrove/copyright usr/share/doc/mossgrove/changelog.gz; do
    grep -qx "$file" <<<"$paths" || fail "the package lacks /$file"
done
# Besides those, only the Game Boy view's core plugin, in the program's own library
# folder: usr/lib/mossgrove, or below the architecture's folder when the build's
# prefix is /usr.
plugin='usr/lib(/[a-z0-9_-]+)?/mossgrove'
outside=$(grep -v -e '^$' -e '^usr$' -e '^usr/bin' -e '^usr/share' <<<"$paths" |
    grep -vxE -e 'usr/lib' -e 'usr/lib/[a-z0-9_-]+' -e "$plugin" -e "$plugin/mossgrove_gameboy\.so" || true)
[ -z "$outside" ] || fail "files outside /usr/bin, /usr/share and the plugin folder: $outside"
not_root=$(awk '$2 != "root/root"' <<<"$listing")
[ -z "$not_root" ] || fail "entries not owned by root: $not_root"
grep -q '^-rwxr-xr-x .* \./usr/bin/mossgrove$' <<<"$listing" || fail "/usr/bin/mossgrove is not mode 755"

# --- What is inside them: unpacked as the user, which dpkg-deb -x allows.
dpkg-deb -x "$deb" "$work/root"
file -b "$work/root/usr/bin/mossgrove" | grep -q "ELF.*, stripped" || fail "/usr/bin/mossgrove is not a stripped ELF program"
gzip -dc "$work/root/usr/share/man/man1/mossgrove.1.gz" | cmp -s - "$source_dir/data/mossgrove.1" ||
    fail "the packaged manual page is not data/mossgrove.1"
gzip -dc "$work/root/usr/share/doc/mossgrove/changelog.gz" | cmp -s - "$source_dir/data/changelog" ||
    fail "the packaged changelog is not data/changelog"
# The metainfo as installed: its launchable desktop entry is there too.
appstreamcli validate-tree --no-net --strict "$work/root" >"$work/tree.log" 2>&1 ||
    fail "appstreamcli validate-tree: $(cat "$work/tree.log")"
cmp -s "$work/root/usr/share/applications/mossgrove.desktop" "$source_dir/data/mossgrove.desktop" ||
    fail "the packaged desktop entry is not data/mossgrove.desktop"

((status == 0)) && echo "PASS"
exit $status
