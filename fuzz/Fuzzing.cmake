# SPDX-License-Identifier: GPL-3.0-or-later
# QV_FUZZ builds the whole tree with clang's coverage instrumentation and the
# address and undefined-behaviour sanitizers, so the libFuzzer targets in
# fuzz/ see into the code they drive. Included before the sources.
option(QV_FUZZ "Build the libFuzzer targets in fuzz/ (configure with clang++)" OFF)
if(QV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QV_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  # The gcc build holds the line on warnings; here clang's own extra ones are
  # shown but do not stop the hunt for crashes.
  add_compile_options(-Wno-error)
  add_link_options(-fsanitize=address,undefined)
endif()
