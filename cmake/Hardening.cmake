# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's hardening flags, as `dpkg-buildflags` gives them with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all: a position-independent executable,
# the strong stack protector, stack clash and control-flow protection,
# fortified string and memory functions, and the relocations made read-only
# before the program starts (RELRO and now). The sanitizer and fuzzing builds
# bring instrumentation of their own and go without.
option(QV_HARDENING "Build with Debian's hardening flags" ON)
if(QV_HARDENING AND NOT QV_SANITIZE AND NOT QV_FUZZ)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat
                      -Werror=format-security)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
    add_compile_options(-fcf-protection)
  endif()
  # Fortification needs the optimiser; a -O0 build would only warn about it.
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
