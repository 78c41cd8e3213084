#!/usr/bin/env bash
# `cpack -G DEB` turns the install rules into two Debian packages: mossgrove,
# the program with its desktop files and its manual page, and
# mossgrove-gameboy, the Game Boy view's plugin. Both hold their files under
# /usr, owned by root, with the library dependencies that dpkg-shlibdeps found
# (and mossgrove-scripting, the JavaScript engine's plugin, with the example
# scripts; neither the editor nor the command line links Qt's Qml module)
# in their binaries; only the plugin's package needs mGBA's library, so the
# editor, which just recommends it, installs and starts without it.
# Needs no root: the packages are built and unpacked in a temporary folder.
#   debian_package.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build="$1"
source_dir="$2"
status=0
fail() { echo "FAIL: $*"; status=1; }

for tool in cpack dpkg-deb dpkg-shlibdeps file gzip appstreamcli readelf ldd; do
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
plugin_deb="$work/out/mossgrove-gameboy_1.0_${arch}.deb"
scripting_deb="$work/out/mossgrove-scripting_1.0_${arch}.deb"
for package in "$deb" "$plugin_deb" "$scripting_deb"; do
    [ -f "$package" ] || { ls "$work/out"; echo "FAIL: cpack made no $(basename "$package")"; exit 1; }
done
made=$(cd "$work/out" && LC_ALL=C ls -- *.deb | tr '\n' ' ')
[ "$made" = "mossgrove-gameboy_1.0_${arch}.deb mossgrove-scripting_1.0_${arch}.deb mossgrove_1.0_${arch}.deb " ] ||
    fail "cpack made other packages too: $made"
# The README's install line installs every package made.
install_line=$(grep -m1 '^    sudo apt install ./mossgrove_' "$source_dir/README.md")
for package in $made; do
    grep -qF -- "./${package/_${arch}./_amd64.}" <<<"$install_line" ||
        fail "the README's install line leaves out $package: $install_line"
done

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
echo "mossgrove Depends: $depends"
[ -n "$depends" ] || fail "Depends is empty"
# Each dependency as "name (>= version)"; Debian 13 adds t64 to some names.
names() { tr ',' '\n' <<<"$1" | sed 's/^ *//'; }
for library in libc6 'libstdc\+\+6' libqt6core6 libqt6gui6 libqt6widgets6; do
    names "$depends" | grep -qE "^$library(t64)? \(>= [0-9]" || fail "Depends does not name ${library//\\/} with a version"
done
# The platform plugins, without which the window cannot start; Qt loads them at
# run time, so dpkg-shlibdeps cannot find them.
names "$depends" | grep -qE "^qt6-qpa-plugins( |$)" || fail "Depends does not name qt6-qpa-plugins"
# The Game Boy view's libraries are the plugin package's, which is only recommended.
heavy='^(libmgba|libav|libsw|libpostproc|libqt6multimedia|mossgrove-gameboy|libqt6qml|mossgrove-scripting)'
names "$depends" | grep -E "$heavy" && fail "the editor depends on the Game Boy view's or the scripting plugin's libraries"
[ "$(field Recommends)" = "mossgrove-gameboy, mossgrove-scripting" ] ||
    fail "Recommends is '$(field Recommends)', not mossgrove-gameboy, mossgrove-scripting"

# --- The files.
listing=$(dpkg-deb -c "$deb")
paths=$(awk '{print $NF}' <<<"$listing" | sed 's:^\./::; s:/$::')
for file in usr/bin/mossgrove usr/share/applications/mossgrove.desktop \
    usr/share/icons/hicolor/256x256/apps/mossgrove.png usr/share/icons/hicolor/scalable/apps/mossgrove.svg \
    usr/share/metainfo/io.github.mossgrove.Mossgrove.metainfo.xml usr/share/man/man1/mossgrove.1.gz \
    usr/share/doc/mossgrove/copyright usr/share/doc/mossgrove/changelog.gz; do
    grep -qx "$file" <<<"$paths" || fail "the package lacks /$file"
done
# Nothing besides: the Game Boy view's plugin is in its own package.
outside=$(grep -v -e '^$' -e '^usr$' -e '^usr/bin' -e '^usr/share' <<<"$paths" || true)
[ -z "$outside" ] || fail "files outside /usr/bin and /usr/share: $outside"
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
# The editor loads no library of the Game Boy view, directly or through another
# library, and starts (here as the command line, which needs no display).
needed=$(ldd "$work/root/usr/bin/mossgrove" | awk '{print $1}')
grep -E '^(libmgba|libav|libsw|libQt6Multimedia)' <<<"$needed" && fail "the editor loads the Game Boy view's libraries"
grep -E '^libQt6Qml' <<<"$needed" && fail "the editor loads Qt's Qml module"
QT_QPA_PLATFORM=offscreen "$work/root/usr/bin/mossgrove" --help >"$work/help.txt" 2>&1 || fail "the packaged editor does not start: $(cat "$work/help.txt")"

# --- The Game Boy view's package.
pfield() { dpkg-deb -f "$plugin_deb" "$1"; }
[ "$(pfield Package)" = mossgrove-gameboy ] || fail "the plugin's Package is '$(pfield Package)'"
[ "$(pfield Version)" = 1.0 ] || fail "the plugin's Version is '$(pfield Version)'"
[ "$(pfield Section)" = graphics ] || fail "the plugin's Section is '$(pfield Section)'"
[[ "$(pfield Description | head -n1)" == *"Game Boy view"* ]] || fail "the plugin's summary line does not say what it is"
plugin_depends=$(pfield Depends)
echo "mossgrove-gameboy Depends: $plugin_depends"
names "$plugin_depends" | grep -qx "mossgrove (= 1.0)" || fail "the plugin does not depend on the editor of its version"
names "$plugin_depends" | grep -qE '^libmgba[0-9.]* \(>= [0-9]' || fail "the plugin does not depend on mGBA's library"
plugin_listing=$(dpkg-deb -c "$plugin_deb")
plugin_paths=$(awk '{print $NF}' <<<"$plugin_listing" | sed 's:^\./::; s:/$::')
# The plugin in the program's own library folder: usr/lib/mossgrove, or below
# the architecture's folder when the build's prefix is /usr; its licence and
# changelog where Debian looks for them.
folder='usr/lib(/[a-z0-9_-]+)?/mossgrove'
grep -qxE "$folder/mossgrove_gameboy\.so" <<<"$plugin_paths" || fail "the plugin's package lacks mossgrove_gameboy.so"
for file in usr/share/doc/mossgrove-gameboy/copyright usr/share/doc/mossgrove-gameboy/changelog.gz; do
    grep -qx "$file" <<<"$plugin_paths" || fail "the plugin's package lacks /$file"
done
outside=$(grep -v -e '^$' -e '^usr$' -e '^usr/share$' -e '^usr/share/doc' <<<"$plugin_paths" |
    grep -vxE -e 'usr/lib' -e 'usr/lib/[a-z0-9_-]+' -e "$folder" -e "$folder/mossgrove_gameboy\.so" || true)
[ -z "$outside" ] || fail "the plugin's package holds more than the plugin: $outside"
not_root=$(awk '$2 != "root/root"' <<<"$plugin_listing")
[ -z "$not_root" ] || fail "plugin entries not owned by root: $not_root"
dpkg-deb -x "$plugin_deb" "$work/plugin"
so=$(find "$work/plugin" -name mossgrove_gameboy.so)
file -b "$so" | grep -q "ELF.*shared object.*, stripped" || fail "the plugin is not a stripped ELF shared object"
# Qt Multimedia, when the plugin was built with sound.
if readelf -d "$so" | grep -q 'libQt6Multimedia'; then
    names "$plugin_depends" | grep -qE '^libqt6multimedia6(t64)? \(>= [0-9]' || fail "the plugin does not depend on Qt Multimedia"
fi

# --- The scripting plugin's package.
sfield() { dpkg-deb -f "$scripting_deb" "$1"; }
[ "$(sfield Package)" = mossgrove-scripting ] || fail "the scripting Package is '$(sfield Package)'"
[[ "$(sfield Description | head -n1)" == *"scripting"* ]] || fail "the scripting summary line does not say what it is"
scripting_depends=$(sfield Depends)
echo "mossgrove-scripting Depends: $scripting_depends"
names "$scripting_depends" | grep -qx "mossgrove (= 1.0)" || fail "the scripting plugin does not depend on the editor of its version"
names "$scripting_depends" | grep -qE '^libqt6qml6(t64)? \(>= [0-9]' || fail "the scripting plugin does not depend on Qt's Qml module"
scripting_paths=$(dpkg-deb -c "$scripting_deb" | awk '{print $NF}' | sed 's:^\./::; s:/$::')
grep -qxE "$folder/mossgrove_scripting\.so" <<<"$scripting_paths" || fail "the scripting package lacks mossgrove_scripting.so"
for file in usr/share/mossgrove/scripts/mirror-level.js usr/share/mossgrove/scripts/random-level.js \
    usr/share/mossgrove/scripts/export-asm.js usr/share/doc/mossgrove-scripting/scripting.md \
    usr/share/doc/mossgrove-scripting/mossgrove-api.d.ts usr/share/doc/mossgrove-scripting/copyright; do
    grep -qx "$file" <<<"$scripting_paths" || fail "the scripting package lacks /$file"
done

((status == 0)) && echo "PASS"
exit $status
