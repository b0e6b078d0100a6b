# SPDX-License-Identifier: GPL-3.0-or-later
qv_add_bench(catalogue_dialog_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/catalogue_dialog_bench.cpp
             LIBS qv_catalogue qv_testsupport)
