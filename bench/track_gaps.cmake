# SPDX-License-Identifier: GPL-3.0-or-later
# The silence between tracks, shuffled and in disc order, on the real form.
if(TARGET qv_app)
  qv_add_bench(track_gaps_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/track_gaps_bench.cpp
            ${PROJECT_SOURCE_DIR}/tests/platform/cdaudio/DiscImages.cpp
    LIBS qv_app qv_testsupport PkgConfig::SNDFILE)
  target_include_directories(track_gaps_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support
                             ${PROJECT_SOURCE_DIR}/tests/platform/cdaudio)
endif()
