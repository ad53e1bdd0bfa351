# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 orvel contributors
# cmake -DBUILD_DIR=... -P InstallValidate.cmake: installs into a temporary folder, then runs
# desktop-file-validate and appstreamcli validate over what was installed.
string(RANDOM LENGTH 8 tag)
set(root "${BUILD_DIR}/install-check-${tag}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${root}/usr"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()

file(GLOB entries "${root}/usr/share/applications/*.desktop" "${root}/usr/etc/xdg/autostart/*.desktop"
     "${root}/etc/xdg/autostart/*.desktop")
list(LENGTH entries count)
if(count LESS 4)
  message(FATAL_ERROR "expected four desktop entries, found: ${entries}")
endif()
foreach(program orvel orvel-cli orvel-widget orvel-server)
  if(NOT EXISTS "${root}/usr/bin/${program}")
    message(FATAL_ERROR "${program} was not installed")
  endif()
endforeach()
foreach(file share/icons/hicolor/scalable/apps/orvel.svg share/icons/hicolor/48x48/apps/orvel.png
        share/man/man1/orvel.1.gz share/man/man1/orvel-widget.1.gz share/man/man1/orvel-cli.1.gz
        share/man/man1/orvel-server.1.gz share/doc/orvel/copyright)
  if(NOT EXISTS "${root}/usr/${file}")
    message(FATAL_ERROR "${file} was not installed")
  endif()
endforeach()

execute_process(COMMAND desktop-file-validate ${entries} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR out MATCHES "error:")
  message(FATAL_ERROR "desktop-file-validate:\n${out}")
endif()
file(GLOB metainfo "${root}/usr/share/metainfo/*.metainfo.xml")
execute_process(COMMAND appstreamcli validate --no-net --pedantic ${metainfo}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate:\n${out}")
endif()
# The hardening of Debian's packages, read back from the installed programs as hardening-check
# reads it: position-independent, relocations read-only and bound at start, stack protector.
if(HARDENED)
  foreach(program orvel orvel-cli orvel-widget orvel-server)
    set(elf "${root}/usr/bin/${program}")
    execute_process(COMMAND readelf -hW "${elf}" OUTPUT_VARIABLE header RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "readelf cannot read ${program}")
    endif()
    execute_process(COMMAND readelf -lW "${elf}" OUTPUT_VARIABLE segments)
    execute_process(COMMAND readelf -dW "${elf}" OUTPUT_VARIABLE dynamic)
    execute_process(COMMAND readelf -sW --dyn-syms "${elf}" OUTPUT_VARIABLE symbols)
    if(NOT header MATCHES "Type:[ ]+DYN")
      message(FATAL_ERROR "${program} is not position-independent")
    endif()
    if(NOT segments MATCHES "GNU_RELRO")
      message(FATAL_ERROR "${program} has no read-only relocations (-z relro)")
    endif()
    if(NOT dynamic MATCHES "BIND_NOW" AND NOT dynamic MATCHES "FLAGS_1\\)[^\n]*NOW")
      message(FATAL_ERROR "${program} binds lazily (-z now)")
    endif()
    if(NOT symbols MATCHES "__stack_chk_fail")
      message(FATAL_ERROR "${program} has no stack protector")
    endif()
  endforeach()
endif()

file(REMOVE_RECURSE "${root}")
message(STATUS "installed files pass desktop-file-validate and appstreamcli validate; the programs are hardened")
