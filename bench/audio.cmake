# SPDX-License-Identifier: GPL-3.0-or-later
qv_add_bench(audio_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/audio_bench.cpp
             LIBS qv_audio qv_controls qv_testsupport)
