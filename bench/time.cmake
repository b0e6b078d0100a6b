# SPDX-License-Identifier: GPL-3.0-or-later
qv_add_bench(time_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/time_bench.cpp LIBS qv_time)
