# SPDX-License-Identifier: GPL-3.0-or-later
# The damaged-store table: every page overwritten and the file cut at every
# page, with and without a backup (one run prints the table).
add_executable(store_damage ${CMAKE_CURRENT_SOURCE_DIR}/store_damage.cpp)
target_link_libraries(store_damage PRIVATE qv_store)
target_include_directories(store_damage PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/store)
