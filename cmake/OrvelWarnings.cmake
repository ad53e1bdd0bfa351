# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 orvel contributors
# Shared compile settings for every target of the project.
function(orvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  if(ORVEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    if(ORVEL_SANITIZE)
      # g++ 12 reads the sanitizers' instrumentation of std::variant and std::optional members
      # as maybe uninitialized (in the toolkit's headers as much as ours): still shown, not fatal.
      target_compile_options(${target} PRIVATE -Wno-error=maybe-uninitialized)
    endif()
  endif()
endfunction()

# Qt code of ours never converts from ASCII implicitly and never uses the keyword macros.
function(orvel_qt_defaults target)
  target_compile_definitions(${target} PUBLIC QT_NO_CAST_FROM_ASCII QT_NO_KEYWORDS)
endfunction()

# orvel_layer(NAME DIRS dir... LINKS lib...)
# One library per layer, sources picked up from its folders. A layer without
# sources yet is an interface library so that the graph stays the same.
function(orvel_layer name)
  cmake_parse_arguments(L "" "" "DIRS;LINKS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS L_DIRS)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
    list(APPEND sources ${found})
  endforeach()
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${L_LINKS})
    orvel_warnings(${name})
    orvel_qt_defaults(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${L_LINKS})
  endif()
endfunction()
