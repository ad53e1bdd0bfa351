# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 orvel contributors
# The hardening Debian's packages carry: stack protector, fortified libc calls (where the build
# optimises and no sanitizer replaces them), read-only relocations bound at start, and
# position-independent programs. The install check reads them back from the installed programs.
option(ORVEL_HARDEN "Build with the hardening flags of Debian's packages" ON)

if(ORVEL_HARDEN AND NOT ORVEL_FUZZ)
  add_compile_options(-fstack-protector-strong)
  if(NOT ORVEL_SANITIZE)
    # glibc's fortified calls need an optimising build; a debug build warns about them.
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
