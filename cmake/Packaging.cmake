# `cpack -G DEB` (scripts/package.sh): one Debian package, vundral, holding
# everything cmake/Install.cmake installs under /usr. Its Depends come from
# the libraries the programs really link (dpkg-shlibdeps, from dpkg-dev).
set(VUNDRAL_PACKAGE_MAINTAINER "The Vundral developers <maintainers@vundral.invalid>" CACHE STRING
    "Maintainer field of the Debian package, \"Name <address>\"")

# The Debian changelog of a native package (version without a revision):
# /usr/share/doc/vundral/changelog.gz, with the project's version and the
# build's date (SOURCE_DATE_EPOCH's for a reproducible build), compressed as
# Debian wants it; -n keeps the file name and time out of the archive.
string(TIMESTAMP VUNDRAL_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/dist/changelog.in ${PROJECT_BINARY_DIR}/dist/changelog @ONLY)
find_program(GZIP_EXECUTABLE gzip REQUIRED)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/dist/changelog.gz
  COMMAND ${GZIP_EXECUTABLE} -9 -n -k -f ${PROJECT_BINARY_DIR}/dist/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/dist/changelog
  VERBATIM)
add_custom_target(vundral_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/dist/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/dist/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vundral)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vundral)
set(CPACK_PACKAGE_VENDOR "The Vundral developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "seamless, looping animated water textures for games")
set(CPACK_PACKAGE_DESCRIPTION
    "Vundral makes seamless, seamlessly looping animated water textures.
Random circular waves build a height field for every frame; a filter
smooths it; every frame is then shaded as a grey heightmap, a normal map,
a lit two-colour ramp, or a reference picture displaced by the slopes.
The result plays as a tiled preview and is saved as PNG files, one per
frame or one strip.
.
The desktop program vundral has a German user interface; the
command-line tool vundral-cli makes the same textures for batch export.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VUNDRAL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# No Homepage field: the project has no web site yet.

include(CPack)
