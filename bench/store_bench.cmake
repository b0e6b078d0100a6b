# SPDX-License-Identifier: GPL-3.0-or-later
qv_add_bench(store_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/store_bench.cpp LIBS qv_store)
