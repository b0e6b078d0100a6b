# SPDX-License-Identifier: GPL-3.0-or-later
# qv_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; every test case becomes a CTest test. Qt runs
# offscreen, and nothing a test does reaches the user's real settings.
function(qv_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestModules.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} qv_testsupport qv_modules GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE QV_TEST_MODULE_DIR="${QV_MODULE_BUILD_DIR}")
  add_dependencies(${name} quorvane-pulse quorvane-sndfile quorvane-ffmpeg quorvane-wayland quorvane-lookups)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      TIMEOUT 120
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-home/cache;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/test-home/run;QUORVANE_TEST_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures")
endfunction()
