# SPDX-License-Identifier: GPL-3.0-or-later
# Presenting the panel's changes through Qt: run under an X server (Xvfb) to
# count what reaching the screen costs; offscreen it counts Qt's side only.
qv_add_bench(present_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/present_bench.cpp
             LIBS qv_toolkit_qt Qt6::Widgets)
