# SPDX-License-Identifier: GPL-3.0-or-later
qv_add_bench(toolkit_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/toolkit_bench.cpp
             LIBS qv_toolkit qv_testsupport)
