# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop adapters: what the media controls' poll of the panel costs.
if(TARGET qv_desktop)
  qv_add_bench(desktop_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/desktop_bench.cpp
               LIBS qv_desktop qv_testsupport)
  target_include_directories(desktop_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
endif()
