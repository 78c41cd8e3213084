# What a desktop and a package manager need beyond the program itself (the
# software centre's record, the manual page, the licence and the changelog),
# and the Debian packages made from the install rules: `cpack -G DEB` in the
# build folder makes mossgrove, the editor, and mossgrove-gameboy, the Game
# Boy view's plugin with mGBA's library and Qt Multimedia behind it. The
# editor only recommends the plugin's package, so an install without
# recommends stays small; F5 then offers the outside emulator.

# The AppStream id is reverse-DNS; the desktop entry keeps the name
# mossgrove.desktop and the metainfo names it as its launchable.
set(MOSSGROVE_APPSTREAM_ID io.github.mossgrove.Mossgrove)
install(FILES ${PROJECT_SOURCE_DIR}/data/${MOSSGROVE_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian installs manual pages and changelogs compressed, with no time stamp
# in the gzip header so that the same text always gives the same bytes.
# Building the program brings them up to date, so `cmake --install` after
# `--target mossgrove` finds them.
find_program(MOSSGROVE_GZIP gzip REQUIRED)
function(mossgrove_gzip source compressed)
    get_filename_component(plain ${compressed} NAME_WLE)
    get_filename_component(folder ${compressed} DIRECTORY)
    add_custom_command(
        OUTPUT ${compressed}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${folder}/${plain}
        COMMAND ${MOSSGROVE_GZIP} -9nf ${folder}/${plain}
        DEPENDS ${source}
        COMMENT "Compressing ${plain}"
        VERBATIM)
endfunction()
set(MOSSGROVE_GZIPPED ${PROJECT_BINARY_DIR}/gzipped)
mossgrove_gzip(${PROJECT_SOURCE_DIR}/data/mossgrove.1 ${MOSSGROVE_GZIPPED}/mossgrove.1.gz)
mossgrove_gzip(${PROJECT_SOURCE_DIR}/data/changelog ${MOSSGROVE_GZIPPED}/changelog.gz)
add_custom_target(mossgrove_gzipped_docs ALL
                  DEPENDS ${MOSSGROVE_GZIPPED}/mossgrove.1.gz ${MOSSGROVE_GZIPPED}/changelog.gz)
add_dependencies(mossgrove mossgrove_gzipped_docs)

install(FILES ${MOSSGROVE_GZIPPED}/mossgrove.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Debian looks for the licence and the changelog in /usr/share/doc/<package>.
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${MOSSGROVE_GZIPPED}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mossgrove)
if(MOSSGROVE_GAMEBOY_BUILT)
    install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${MOSSGROVE_GZIPPED}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mossgrove-gameboy COMPONENT gameboy)
endif()

# The scripting plugin's package: the plugin (Qt's Qml module behind it), the
# example scripts for the command line, and the API's description.
if(MOSSGROVE_SCRIPTING_BUILT)
    install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${MOSSGROVE_GZIPPED}/changelog.gz
                  ${PROJECT_SOURCE_DIR}/docs/scripting.md ${PROJECT_SOURCE_DIR}/docs/mossgrove-api.d.ts
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mossgrove-scripting COMPONENT scripting)
    install(FILES ${PROJECT_SOURCE_DIR}/data/scripts/mirror-level.js ${PROJECT_SOURCE_DIR}/data/scripts/random-level.js
                  ${PROJECT_SOURCE_DIR}/data/scripts/export-asm.js
            DESTINATION ${CMAKE_INSTALL_DATADIR}/mossgrove/scripts COMPONENT scripting)
endif()

set(CPACK_PACKAGE_NAME mossgrove)
set(CPACK_PACKAGE_VENDOR "Mossgrove developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# One package per install component. Each description starts with its own
# summary line (CPACK_PACKAGE_DESCRIPTION_SUMMARY stays unset: CPack would
# put the editor's summary on the plugin's package too).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL editor)
if(MOSSGROVE_GAMEBOY_BUILT)
    list(APPEND CPACK_COMPONENTS_ALL gameboy)
endif()
if(MOSSGROVE_SCRIPTING_BUILT)
    list(APPEND CPACK_COMPONENTS_ALL scripting)
endif()
set(CPACK_DEBIAN_EDITOR_PACKAGE_NAME mossgrove)
set(CPACK_DEBIAN_EDITOR_DESCRIPTION [[
level editor for the Game Boy game Snoopy's Magic Show
Mossgrove edits the levels of the Game Boy game "Snoopy's Magic Show" in the
game's ROM file: paint the map of any of its 86 levels with the mouse, set
the level's header and rearrange the tiles of its metatiles. Every change is
written straight back into the ROM, in place, after a backup copy is taken.

From the command line it exports levels as PNG pictures, JSON or Tiled maps
and imports them back, makes and applies IPS and BPS patches, and checks or
fixes the ROM's header and global checksums.

The "Game Boy" window, which plays the level being edited inside the editor,
comes in the package mossgrove-gameboy; scripts in JavaScript, in the
package mossgrove-scripting.]])
set(CPACK_DEBIAN_SCRIPTING_PACKAGE_NAME mossgrove-scripting)
set(CPACK_DEBIAN_SCRIPTING_DESCRIPTION [[
scripting for the Mossgrove level editor
The JavaScript engine Mossgrove loads to run scripts that read and edit the
levels, metatiles and tile patterns of the open ROM, add items to its Scripts
menu and rules to its Level Check, in the window and with "mossgrove script"
on the command line. A script reaches nothing but the ROM, and its writes go
in as one write after a backup, or not at all. With three example scripts:
mirror a level, make a random level, export the levels as assembly.]])
set(CPACK_DEBIAN_GAMEBOY_PACKAGE_NAME mossgrove-gameboy)
set(CPACK_DEBIAN_GAMEBOY_DESCRIPTION [[
Game Boy view for the Mossgrove level editor
The Game Boy core Mossgrove loads to play the level being edited in its
"Game Boy" window (F5): the level runs as the game's level 1 and follows
every change written in the editor. It runs mGBA's core and plays the sound
through Qt Multimedia.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # mossgrove_1.0_amd64.deb
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Mossgrove developers <maintainers@mossgrove.example>")
endif()
# A level editor paints tile maps; "games" is for packages that ship a game.
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library dependencies come from the binary itself (dpkg-shlibdeps). Qt
# loads its platform plugins at run time, so no library names them: libqt6gui6
# only recommends them, and without them the window cannot start.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_EDITOR_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_EDITOR_PACKAGE_RECOMMENDS "mossgrove-gameboy, mossgrove-scripting")
# The plugin fits only the editor of its own version; its libraries (mGBA's,
# Qt Multimedia) come from the plugin itself through dpkg-shlibdeps.
set(CPACK_DEBIAN_GAMEBOY_PACKAGE_DEPENDS "mossgrove (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_SCRIPTING_PACKAGE_DEPENDS "mossgrove (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# The descriptions hold quotes, which CPackConfig.cmake must keep as written.
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
