# The four kinds of target in this tree.

# velmora_library(<name> SOURCES <file>... [USES <library>...])
function(velmora_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES")
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${arg_USES})
endfunction()

add_custom_target(programs)  # all thirteen

# velmora_program(<name> SOURCES <file>... USES <library>...): built into bin/, and installed.
function(velmora_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_USES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
  install(TARGETS ${name})
  add_dependencies(programs ${name})
endfunction()

# An executable on the test harness. RUNS names the programs that it starts.
function(velmora_harnessed name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES;RUNS")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE harness ${arg_USES})
  if(arg_RUNS)
    add_dependencies(${name} ${arg_RUNS})
  endif()
endfunction()

# velmora_test(<name> SOURCES <file>... [USES <library>...] [RUNS <program>...] [TIMEOUT <s>])
# Each test may take 300 seconds, unless TIMEOUT says otherwise.
function(velmora_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "")
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  velmora_harnessed(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT ${arg_TIMEOUT})
endfunction()

# velmora_bench(<name> SOURCES <file>... [USES <library>...] [RUNS <program>...])
function(velmora_bench name)
  velmora_harnessed(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE measure)
endfunction()
