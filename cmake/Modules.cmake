# SPDX-License-Identifier: GPL-3.0-or-later
# qv_add_module(<target> <file> SOURCES <files...> LIBS <targets...>)
# One of the player's modules (platform/modules/Module.h): built where the
# program in the build tree looks for it, relative to itself as installed,
# and installed in QV_MODULE_DIR.
# The modules take static libraries of ours in, so every library is built
# position-independent, in the instrumented builds too.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
get_filename_component(QV_MODULE_BUILD_DIR ${PROJECT_BINARY_DIR}/src/${QV_MODULES_FROM_PROGRAM} ABSOLUTE)
function(qv_add_module target file)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${M_SOURCES})
  target_link_libraries(${target} PRIVATE ${M_LIBS})
  set_target_properties(
    ${target}
    PROPERTIES PREFIX ""
               SUFFIX ""
               OUTPUT_NAME ${file}
               LIBRARY_OUTPUT_DIRECTORY ${QV_MODULE_BUILD_DIR}
               AUTOMOC OFF
               CXX_VISIBILITY_PRESET hidden)
  install(TARGETS ${target} LIBRARY DESTINATION ${QV_MODULE_DIR})
endfunction()
