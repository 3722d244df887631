# Shared helpers for the project's targets.

# qb_target_warnings(target): the project's warning set on one target.
function(qb_target_warnings target)
  target_compile_options(${target} PRIVATE ${QB_WARNINGS})
endfunction()

# qb_add_gtest(name SOURCES ... LIBS ...): a GoogleTest executable registered with CTest.
function(qb_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  qb_target_warnings(${name})
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endfunction()
