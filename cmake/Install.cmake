# What `cmake --install` lays out, by the GNU and freedesktop.org conventions:
#
#   bin/vundral, bin/vundral-cli
#   share/applications/<id>.desktop              desktop entry
#   share/icons/hicolor/scalable/apps/<id>.svg   application icon (and PNG
#   share/icons/hicolor/<N>x<N>/apps/<id>.png    sizes when rsvg-convert is there)
#   share/metainfo/<id>.metainfo.xml             AppStream metadata
#   share/man/man1/vundral.1.gz, vundral-cli.1.gz  manual pages
#   share/doc/vundral/copyright                  licence, Debian's format
#   share/doc/vundral/changelog.gz               Debian changelog (cmake/Packaging.cmake)
#
# The desktop files are left out when the desktop program is not built. The
# sources live in dist/; everything made from them goes to <build>/dist/.
include(GNUInstallDirs)

# One reverse-DNS name for the desktop entry, the icon and the AppStream
# component; the files in dist/ carry it in their names.
set(VUNDRAL_APP_ID "io.github.vundral.Vundral")
set(VUNDRAL_DIST_DIR ${PROJECT_SOURCE_DIR}/dist)
set(VUNDRAL_DIST_BUILD_DIR ${PROJECT_BINARY_DIR}/dist)

# The sanitizer and fuzzing builds run the programs only under test; making
# the manual page would run an instrumented vundral-cli during the build.
if(VUNDRAL_SANITIZE OR VUNDRAL_FUZZ)
  set(_vundral_man_default OFF)
else()
  set(_vundral_man_default ON)
endif()
option(VUNDRAL_MAN_PAGES "Make and install the manual pages (vundral-cli's with help2man)"
       ${_vundral_man_default})
set(VUNDRAL_SCREENSHOT_BASE_URL "" CACHE STRING
    "Web address under which docs/images is published; the AppStream screenshots point there (none when empty)")

# The date on the manual pages: the build's, or SOURCE_DATE_EPOCH's for a
# reproducible build (string(TIMESTAMP) and help2man both honour it).
string(TIMESTAMP VUNDRAL_MAN_DATE "%B %Y")

install(TARGETS vundral-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VUNDRAL_DIST_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vundral)

# --- manual pages --------------------------------------------------------------
if(VUNDRAL_MAN_PAGES)
  find_program(HELP2MAN_EXECUTABLE help2man)
  if(NOT HELP2MAN_EXECUTABLE)
    message(FATAL_ERROR "help2man makes vundral-cli's manual page from its --help: "
                        "run scripts/install-deps.sh, or configure with -DVUNDRAL_MAN_PAGES=OFF")
  endif()
  # Made from the program's own --help and --version, so the page cannot
  # drift from the options; dist/vundral-cli.h2m adds examples and exit codes.
  add_custom_command(
    OUTPUT ${VUNDRAL_DIST_BUILD_DIR}/vundral-cli.1
    COMMAND ${HELP2MAN_EXECUTABLE} --no-info --no-discard-stderr
            --include=${VUNDRAL_DIST_DIR}/vundral-cli.h2m
            --output=${VUNDRAL_DIST_BUILD_DIR}/vundral-cli.1
            $<TARGET_FILE:vundral-cli>
    DEPENDS vundral-cli ${VUNDRAL_DIST_DIR}/vundral-cli.h2m
    COMMENT "Making the manual page of vundral-cli from its --help"
    VERBATIM)
  set(_vundral_man_sources ${VUNDRAL_DIST_BUILD_DIR}/vundral-cli.1)
  if(TARGET vundral)
    configure_file(${VUNDRAL_DIST_DIR}/vundral.1.in ${VUNDRAL_DIST_BUILD_DIR}/vundral.1 @ONLY)
    list(APPEND _vundral_man_sources ${VUNDRAL_DIST_BUILD_DIR}/vundral.1)
  endif()
  # Installed compressed, as Debian wants them; man reads both. -n keeps the
  # file name and time out of the archive, so the bytes depend on the page only.
  find_program(GZIP_EXECUTABLE gzip REQUIRED)
  set(_vundral_man_pages)
  foreach(page ${_vundral_man_sources})
    add_custom_command(
      OUTPUT ${page}.gz
      COMMAND ${GZIP_EXECUTABLE} -9 -n -k -f ${page}
      DEPENDS ${page}
      VERBATIM)
    list(APPEND _vundral_man_pages ${page}.gz)
  endforeach()
  add_custom_target(vundral_man_pages ALL DEPENDS ${_vundral_man_pages})
  install(FILES ${_vundral_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# --- the desktop program -------------------------------------------------------
if(TARGET vundral)
  install(TARGETS vundral RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # The running window names its desktop entry (Wayland's app id) and takes
  # its icon from the installed icon theme.
  target_compile_definitions(vundral PRIVATE VUNDRAL_APP_ID="${VUNDRAL_APP_ID}")

  install(FILES ${VUNDRAL_DIST_DIR}/${VUNDRAL_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  install(FILES ${VUNDRAL_DIST_DIR}/${VUNDRAL_APP_ID}.svg
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)

  # Fixed sizes for menus and toolkits that do not draw SVG.
  find_program(RSVG_CONVERT_EXECUTABLE rsvg-convert)
  if(RSVG_CONVERT_EXECUTABLE)
    set(_vundral_icons)
    foreach(size 16 24 32 48 64 128 256)
      set(png ${VUNDRAL_DIST_BUILD_DIR}/icons/${size}x${size}/${VUNDRAL_APP_ID}.png)
      add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${VUNDRAL_DIST_BUILD_DIR}/icons/${size}x${size}
        COMMAND ${RSVG_CONVERT_EXECUTABLE} --width=${size} --height=${size}
                --output=${png} ${VUNDRAL_DIST_DIR}/${VUNDRAL_APP_ID}.svg
        DEPENDS ${VUNDRAL_DIST_DIR}/${VUNDRAL_APP_ID}.svg
        VERBATIM)
      list(APPEND _vundral_icons ${png})
      install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(vundral_icons ALL DEPENDS ${_vundral_icons})
  else()
    message(STATUS "rsvg-convert not found: only the SVG icon is installed")
  endif()

  # vundral_metainfo(OUTPUT BASE_URL): the AppStream file, with a screenshot
  # entry per README picture when BASE_URL is given.
  function(vundral_metainfo output base_url)
    set(VUNDRAL_METAINFO_SCREENSHOTS "")
    if(base_url)
      string(REGEX REPLACE "/+$" "" base_url "${base_url}")
      string(APPEND base_url "/")
      set(VUNDRAL_METAINFO_SCREENSHOTS "  <screenshots>
    <screenshot type=\"default\">
      <caption>The main window playing the default texture, tiled</caption>
      <image>${base_url}main_window_texture.png</image>
    </screenshot>
    <screenshot>
      <caption>The draw dialog with its four shading modes</caption>
      <image>${base_url}draw_dialog.png</image>
    </screenshot>
  </screenshots>")
    endif()
    configure_file(${VUNDRAL_DIST_DIR}/${VUNDRAL_APP_ID}.metainfo.xml.in ${output} @ONLY)
  endfunction()

  vundral_metainfo(${VUNDRAL_DIST_BUILD_DIR}/${VUNDRAL_APP_ID}.metainfo.xml
                   "${VUNDRAL_SCREENSHOT_BASE_URL}")
  install(FILES ${VUNDRAL_DIST_BUILD_DIR}/${VUNDRAL_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
  # Not installed: the same file with screenshots under a reserved example
  # address, so that the tests validate the screenshot entries too.
  vundral_metainfo(${VUNDRAL_DIST_BUILD_DIR}/screenshots-check/${VUNDRAL_APP_ID}.metainfo.xml
                   "https://example.org/vundral/docs/images")
endif()

if(VUNDRAL_BUILD_TESTS AND NOT VUNDRAL_SANITIZE AND NOT VUNDRAL_FUZZ)
  add_subdirectory(tests/install)
endif()
