# What a desktop and a package manager need beyond the program itself (the
# software centre's record and the manual page), and the Debian package made
# from the install rules: `cpack -G DEB` in the build folder.

# The AppStream id is reverse-DNS; the desktop entry keeps the name
# mossgrove.desktop and the metainfo names it as its launchable.
set(MOSSGROVE_APPSTREAM_ID io.github.mossgrove.Mossgrove)
install(FILES ${PROJECT_SOURCE_DIR}/data/${MOSSGROVE_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian installs manual pages compressed, with no time stamp in the gzip
# header so that the same page always gives the same bytes.
find_program(MOSSGROVE_GZIP gzip REQUIRED)
set(MOSSGROVE_MAN_PAGE ${PROJECT_BINARY_DIR}/man/mossgrove.1)
add_custom_command(
    OUTPUT ${MOSSGROVE_MAN_PAGE}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/mossgrove.1 ${MOSSGROVE_MAN_PAGE}
    COMMAND ${MOSSGROVE_GZIP} -9nf ${MOSSGROVE_MAN_PAGE}
    DEPENDS ${PROJECT_SOURCE_DIR}/data/mossgrove.1
    COMMENT "Compressing the manual page"
    VERBATIM)
add_custom_target(mossgrove_man_page ALL DEPENDS ${MOSSGROVE_MAN_PAGE}.gz)
# Building just the program is enough for `cmake --install`.
add_dependencies(mossgrove mossgrove_man_page)
install(FILES ${MOSSGROVE_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian looks for the licence in /usr/share/doc/<package>/copyright.
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mossgrove)

set(CPACK_PACKAGE_NAME mossgrove)
set(CPACK_PACKAGE_VENDOR "Mossgrove developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "level editor for the Game Boy game Snoopy's Magic Show")
set(CPACK_PACKAGE_DESCRIPTION [[
Mossgrove edits the levels of the Game Boy game "Snoopy's Magic Show" in the
game's ROM file: paint the map of any of its 86 levels with the mouse, set
the level's header and rearrange the tiles of its metatiles. Every change is
written straight back into the ROM, in place, after a backup copy is taken.

From the command line it exports levels as PNG pictures, JSON or Tiled maps
and imports them back, makes and applies IPS and BPS patches, and checks or
fixes the ROM's header and global checksums.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # mossgrove_1.0_amd64.deb
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Mossgrove developers <maintainers@mossgrove.example>")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library dependencies come from the binary itself (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# The descriptions hold quotes, which CPackConfig.cmake must keep as written.
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
