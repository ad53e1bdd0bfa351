# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 orvel contributors
# The hardening Debian's packages carry, in every optimised build (the package's, the CI's):
# stack protector, fortified libc calls (where no sanitizer replaces them), read-only
# relocations bound at start, and position-independent programs. The install check reads them
# back from the installed programs. A debug build stays as it is.
option(ORVEL_HARDEN "Build optimised programs with the hardening flags of Debian's packages" ON)

if(ORVEL_HARDEN AND NOT ORVEL_FUZZ)
  set(optimised "$<NOT:$<CONFIG:Debug>>")
  add_compile_options("$<${optimised}:-fstack-protector-strong>")
  if(NOT ORVEL_SANITIZE)
    add_compile_options("$<${optimised}:-U_FORTIFY_SOURCE>" "$<${optimised}:-D_FORTIFY_SOURCE=2>")
  endif()
  add_link_options("$<${optimised}:LINKER:-z,relro>" "$<${optimised}:LINKER:-z,now>")
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
