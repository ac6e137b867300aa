# One CTest test per GoogleTest suite (all cases of Suite.* in one process),
# so that a suite's shared fixture (SetUpTestSuite, a process-wide engine) is
# built once rather than once per case. The suites are listed from the built
# executable after each build, so none can be left out; a failing case's name
# stands in the output of its suite's test.
#
#   rendo_add_suite_tests(<target> [ENVIRONMENT <NAME=value>...])
set(rendo_gtest_suites_script ${CMAKE_CURRENT_LIST_DIR}/GTestSuitesAdd.cmake)

function(rendo_add_suite_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ENVIRONMENT")
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS "${base}_tests.cmake"
    COMMAND "${CMAKE_COMMAND}"
            -D "TEST_TARGET=${target}"
            -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
            -D "TEST_ENVIRONMENT=${arg_ENVIRONMENT}"
            -D "CTEST_FILE=${base}_tests.cmake"
            -P "${rendo_gtest_suites_script}"
    VERBATIM)
  file(WRITE "${base}_include.cmake"
    "if(EXISTS \"${base}_tests.cmake\")\n"
    "  include(\"${base}_tests.cmake\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
