# SPDX-License-Identifier: GPL-3.0-or-later
# Hostile answers against the name lookups' fetcher, the QtNetwork one it
# replaced beside it; and the answers' parse beside nlohmann's plain one,
# with the panel's longest stall while a large answer comes in.
if(TARGET qv_http)
  find_package(Qt6 REQUIRED COMPONENTS Network)
  add_executable(http_bench ${CMAKE_CURRENT_SOURCE_DIR}/http_bench.cpp)
  target_link_libraries(http_bench PRIVATE qv_http Qt6::Network)
  target_include_directories(http_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  set_target_properties(http_bench PROPERTIES AUTOMOC OFF)
endif()
if(TARGET qv_http AND TARGET qv_online)
  find_package(nlohmann_json 3.10 REQUIRED)
  add_executable(parse_bench ${CMAKE_CURRENT_SOURCE_DIR}/parse_bench.cpp)
  target_link_libraries(parse_bench PRIVATE qv_http qv_online nlohmann_json::nlohmann_json)
  target_include_directories(parse_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  set_target_properties(parse_bench PROPERTIES AUTOMOC OFF)
endif()
