# SPDX-License-Identifier: GPL-3.0-or-later
qv_add_bench(controls_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/controls_bench.cpp
             LIBS qv_controls qv_testsupport)
