# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers of run-peers.sh, the whole-program runs set against other players:
# a clock, a start stamp, a CPU spinner and the shared disc (peers_tool), and
# the bare Qt window whose first frame the player's is measured against.
add_executable(peers_tool ${CMAKE_CURRENT_SOURCE_DIR}/peers_tool.cpp)
add_executable(peers_bare_window ${CMAKE_CURRENT_SOURCE_DIR}/peers_bare_window.cpp)
target_link_libraries(peers_bare_window PRIVATE Qt6::Widgets)
# The floor program: a Qt window that wakes at the meter's rate, and shows a
# rectangle per wake straight to X or through Qt.
add_executable(peers_floor ${CMAKE_CURRENT_SOURCE_DIR}/peers_floor.cpp)
target_link_libraries(peers_floor PRIVATE Qt6::Widgets PkgConfig::XCB)
