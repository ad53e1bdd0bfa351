# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 orvel contributors
# Build cost and checked builds: precompiled headers picked by what a target links, a faster
# linker, and the AddressSanitizer + UndefinedBehaviorSanitizer build of the "sanitize" preset.
# Off by default: a compiler cache does not reuse objects built against a precompiled header.
option(ORVEL_PCH "Precompile the toolkit's, Boost.JSON's and the test framework's headers" OFF)
option(ORVEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
set(ORVEL_LINKER "auto" CACHE STRING "Linker for -fuse-ld= (lld, gold, bfd); auto takes lld when installed")

if(ORVEL_LINKER STREQUAL "auto")
  find_program(ORVEL_LLD ld.lld)
  if(ORVEL_LLD)
    set(orvel_linker lld)
  else()
    set(orvel_linker "")
  endif()
else()
  set(orvel_linker "${ORVEL_LINKER}")
endif()
# A compiler cache, when installed: rebuilds after switching branches or in a second work tree
# then cost little. Objects built against a precompiled header are compiled, not cached.
find_program(ORVEL_CCACHE ccache)
if(ORVEL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${ORVEL_CCACHE}")
endif()

if(orvel_linker AND NOT ORVEL_FUZZ)
  add_link_options("-fuse-ld=${orvel_linker}")
endif()

# The "sanitize" preset compiles at -O0 without debug information: that takes about two fifths
# off its build next to -O1 -g1, and the reports still name every function of a stack (frame
# pointers are kept). For file and line numbers when reproducing a report, configure with
# CMAKE_CXX_FLAGS_DEBUG=-g1.
if(ORVEL_SANITIZE)
  set(orvel_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${orvel_sanitize_flags})
  add_link_options(${orvel_sanitize_flags})
endif()

# Header sets, each used only where the target links the library that provides it.
set(orvel_pch_std <algorithm> <functional> <memory> <optional> <string> <string_view> <vector>
    <cstdint> <utility>)
set(orvel_pch_qtcore <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QList>
    <QtCore/QHash> <QtCore/QSet> <QtCore/QDate> <QtCore/QDateTime> <QtCore/QPointer> <QtCore/QTimer>
    <QtCore/QVariant> <QtCore/QDebug> <QtCore/QFile> <QtCore/QDir> <QtCore/QUrl>)
set(orvel_pch_json <boost/json.hpp>)
set(orvel_pch_qcoro <QCoro/QCoroTask>)
set(orvel_pch_network <QtNetwork/QNetworkAccessManager> <QtNetwork/QNetworkReply>)
set(orvel_pch_widgets <QtWidgets/QWidget> <QtWidgets/QApplication> <QtWidgets/QVBoxLayout>
    <QtWidgets/QHBoxLayout> <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QScrollArea>
    <QtGui/QPainter> <QtGui/QPainterPath> <QtGui/QMouseEvent> <QtGui/QKeyEvent>
    <QtCore/QVariantAnimation>)
set(orvel_pch_gtest <gtest/gtest.h> <gmock/gmock.h>)
set(orvel_pch_qttest <QtTest/QTest> <QtTest/QSignalSpy>)
set(orvel_pch_httplib <httplib.h>)
# Which header set a target gets when it links any of the libraries named after the "="
# (separated by commas).
# The order is the order the headers are included in.
set(orvel_pch_sets
  "qtcore=Qt6::Core"
  "json=Boost::json"
  "qcoro=QCoro6::Core"
  "network=Qt6::Network"
  "widgets=Qt6::Widgets"
  "gtest=GTest::gtest,GTest::gtest_main"
  "qttest=Qt6::Test"
  "httplib=PkgConfig::HTTPLIB")

# Everything a target links, through our own libraries and the toolkit's modules.
function(_orvel_link_closure target out)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(imported ${t} IMPORTED)
    get_target_property(type ${t} TYPE)
    set(deps)
    if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(deps ${t} LINK_LIBRARIES)
    else()
      get_target_property(deps ${t} INTERFACE_LINK_LIBRARIES)
    endif()
    foreach(d IN LISTS deps)
      if(d AND NOT d MATCHES "^\\$<" AND NOT d MATCHES "-NOTFOUND$")
        list(APPEND queue ${d})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Gives a target the precompiled headers its links allow. Building the header costs about as much
# as four of our compiles and saves a quarter to a third of each, so a target needs a dozen files
# before it gains.
function(orvel_pch target)
  if(NOT ORVEL_PCH OR ORVEL_FUZZ)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS 12)
    return()
  endif()
  _orvel_link_closure(${target} links)
  set(headers ${orvel_pch_std})
  foreach(entry IN LISTS orvel_pch_sets)
    string(REGEX REPLACE "[=,]" ";" entry "${entry}")
    list(POP_FRONT entry set_name)
    foreach(library IN LISTS entry)
      if(library IN_LIST links)
        list(APPEND headers ${orvel_pch_${set_name}})
        break()
      endif()
    endforeach()
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Applies orvel_pch to every target defined under a folder.
function(orvel_pch_all dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    orvel_pch(${t})
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    orvel_pch_all("${sub}")
  endforeach()
endfunction()
