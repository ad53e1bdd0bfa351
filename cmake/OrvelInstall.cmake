# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 orvel contributors
# `cmake --install`: the programs, desktop entries, icons, AppStream metainfo and man pages;
# CPack turns the same into orvel_<version>_amd64.deb.
include(GNUInstallDirs)

set(desktop_out "${CMAKE_BINARY_DIR}/desktop")

foreach(program orvel orvel-cli orvel-widget orvel-server)
  if(TARGET ${program} AND NOT ORVEL_SANITIZE)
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

if(TARGET orvel-icon-tool AND NOT ORVEL_SANITIZE)
  set(icons_out "${CMAKE_BINARY_DIR}/icons/hicolor")
  add_custom_command(OUTPUT "${icons_out}/scalable/apps/orvel.svg"
    COMMAND orvel-icon-tool "${icons_out}"
    DEPENDS orvel-icon-tool
    COMMENT "Drawing the application icons")
  add_custom_target(orvel-icons ALL DEPENDS "${icons_out}/scalable/apps/orvel.svg")
  install(DIRECTORY "${icons_out}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()

install(FILES "${PROJECT_SOURCE_DIR}/assets/man/orvel-cli.1" "${PROJECT_SOURCE_DIR}/assets/man/orvel-server.1"
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Installs into a temporary folder and checks the desktop entries and the metainfo there.
if(ORVEL_BUILD_TESTS AND TARGET orvel AND NOT ORVEL_SANITIZE)
  add_test(NAME install_validate
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -P "${PROJECT_SOURCE_DIR}/cmake/InstallValidate.cmake")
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
# The icons and notices need a theme and a notification server only where there is a desktop.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-roboto, fonts-material-design-icons-iconfont")
include(CPack)
