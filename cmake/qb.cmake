# Shared helpers for the project's targets.

# qb_target_warnings(target): the project's warning set on one target.
function(qb_target_warnings target)
  target_compile_options(${target} PRIVATE ${QB_WARNINGS})
endfunction()

# qb_program(target): what every program of the project carries. In the sanitizer build that is the
# runtime's defaults (sanitizer_defaults.cpp), which only a program itself can set.
function(qb_program target)
  if(QB_SANITIZE)
    target_link_libraries(${target} PRIVATE qb_sanitizer_defaults)
  endif()
endfunction()

# qb_add_gtest(name [SERIAL] SOURCES ... LIBS ...): a GoogleTest executable registered with CTest.
# SERIAL tests run with nothing else beside them (tests that compare timings).
function(qb_add_gtest name)
  cmake_parse_arguments(ARG "SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  qb_target_warnings(${name})
  qb_program(${name})
  include(GoogleTest)
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit RUN_SERIAL ${serial})
endfunction()
