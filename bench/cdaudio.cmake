# SPDX-License-Identifier: GPL-3.0-or-later
qv_add_bench(cdaudio_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cdaudio_playback.cpp
          ${PROJECT_SOURCE_DIR}/tests/platform/cdaudio/DiscImages.cpp
  LIBS qv_cdaudio PkgConfig::SNDFILE)
target_include_directories(cdaudio_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/cdaudio)
