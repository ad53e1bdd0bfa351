# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 orvel contributors
# `cmake --install`: the programs, desktop entries, icons, AppStream metainfo and man pages;
# CPack turns the same into orvel_<version>_amd64.deb.
include(GNUInstallDirs)

set(desktop_out "${CMAKE_BINARY_DIR}/desktop")

# Where the metainfo's screenshots are published: the gallery's PNG files
# (`orvel-gallery OUTDIR`) copied there under their own names.
set(ORVEL_SCREENSHOT_BASE_URL "https://orvel.app" CACHE STRING
    "Base URL of the screenshots named in the AppStream metainfo (the gallery's PNG files)")
string(REGEX REPLACE "/+$" "" ORVEL_SCREENSHOT_BASE_URL "${ORVEL_SCREENSHOT_BASE_URL}")

foreach(program orvel orvel-cli orvel-widget orvel-server)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

if(TARGET orvel)
  foreach(entry orvel orvel-widget orvel-link orvel-agent)
    configure_file("${PROJECT_SOURCE_DIR}/assets/desktop/${entry}.desktop.in" "${desktop_out}/${entry}.desktop" @ONLY)
  endforeach()
  configure_file("${PROJECT_SOURCE_DIR}/assets/desktop/orvel.metainfo.xml" "${desktop_out}/app.orvel.orvel.metainfo.xml" @ONLY)
  install(FILES "${desktop_out}/orvel.desktop" "${desktop_out}/orvel-widget.desktop" "${desktop_out}/orvel-link.desktop"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # Installed, the login starts the agent; the app then writes no per-user entry of its own.
  # Installed under /usr (the package) it goes to /etc/xdg/autostart, elsewhere under the prefix.
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(orvel_autostart \"/etc/xdg/autostart\")
    else()
      set(orvel_autostart \"\${CMAKE_INSTALL_PREFIX}/etc/xdg/autostart\")
    endif()
    file(INSTALL \"${desktop_out}/orvel-agent.desktop\" DESTINATION \"\${orvel_autostart}\")")
  install(FILES "${desktop_out}/app.orvel.orvel.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

if(TARGET orvel-icon-tool)
  set(icons_out "${CMAKE_BINARY_DIR}/icons/hicolor")
  add_custom_command(OUTPUT "${icons_out}/scalable/apps/orvel.svg"
    # A sanitized build's tool leaves the toolkit's own allocations to the end of the process.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:orvel-icon-tool> "${icons_out}"
    DEPENDS orvel-icon-tool
    COMMENT "Drawing the application icons")
  add_custom_target(orvel-icons ALL DEPENDS "${icons_out}/scalable/apps/orvel.svg")
  install(DIRECTORY "${icons_out}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()

# Manual pages and the package's change log go out compressed, as man and Debian expect.
find_program(ORVEL_GZIP gzip REQUIRED)
set(doc_out "${CMAKE_BINARY_DIR}/doc")
file(MAKE_DIRECTORY "${doc_out}")
foreach(source assets/man/orvel.1 assets/man/orvel-widget.1 assets/man/orvel-cli.1 assets/man/orvel-server.1
               assets/package/changelog)
  get_filename_component(name "${source}" NAME)
  execute_process(COMMAND ${ORVEL_GZIP} -9 -n -c "${PROJECT_SOURCE_DIR}/${source}"
                  OUTPUT_FILE "${doc_out}/${name}.gz" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${source} failed (${rc})")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${source}")
endforeach()
install(FILES "${doc_out}/orvel.1.gz" "${doc_out}/orvel-widget.1.gz" "${doc_out}/orvel-cli.1.gz" "${doc_out}/orvel-server.1.gz"
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${PROJECT_SOURCE_DIR}/assets/package/copyright" "${doc_out}/changelog.gz"
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Installs into a temporary folder and checks the desktop entries and the metainfo there.
if(ORVEL_BUILD_TESTS AND TARGET orvel)
  add_test(NAME install_validate
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DHARDENED=$<AND:$<BOOL:${ORVEL_HARDEN}>,$<NOT:$<CONFIG:Debug>>>
            -P "${PROJECT_SOURCE_DIR}/cmake/InstallValidate.cmake")
endif()

set(CPACK_PACKAGE_NAME orvel)
set(CPACK_PACKAGE_VENDOR "orvel contributors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client for a personal task service, with reminders and a desktop widget")
set(CPACK_PACKAGE_CONTACT "orvel contributors <maintainers@orvel.app>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvel.app")
# The summary above is its first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "orvel keeps your tasks by group, plans them into your week beside your
calendars, and reminds you on time through the desktop's notifications,
also while its window is closed. A small desktop widget (orvel-widget)
shows your open tasks. The package also holds orvel-cli, the same
account from the command line, and orvel-server, a small reference
service for trying everything out on one machine.")
# Qt loads the SVG images of the style sheets through a plugin, and orvel-server's password
# check reads cracklib's dictionary: no library link shows either.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, cracklib-runtime")
# Debug information stays out of the package; the build folder keeps it.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The agent's autostart entry is the one file under /etc: the administrator's edits to it
# survive an upgrade.
file(WRITE "${CMAKE_BINARY_DIR}/package/conffiles" "/etc/xdg/autostart/orvel-agent.desktop\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_BINARY_DIR}/package/conffiles")
# Roboto and the Material icons are compiled into the programs; on a Wayland session the
# toolkit needs its Wayland platform plugin, which the X11 one does not bring.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
