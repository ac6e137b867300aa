# Run after a test executable is built (see GTestSuites.cmake): lists its
# cases and writes one add_test per suite to CTEST_FILE.
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 60)
if(NOT status EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${status}):\n${listing}\n${errors}")
endif()

# Suite lines start in the first column and end with "." (a type parameter
# may follow as a comment); case lines are indented. Brackets and semicolons
# (in the parameters' comments) are replaced first: CMake lists do not split
# inside brackets.
set(suites "")
set(listed 0)
string(REGEX REPLACE "[][;]" "_" lines "${listing}")
string(REPLACE "\n" ";" lines "${lines}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite} 0)
  elseif(line MATCHES "^  [^ ]" AND DEFINED suite)
    math(EXPR cases_${suite} "${cases_${suite}} + 1")
    math(EXPR listed "${listed} + 1")
  endif()
endforeach()
# Every case must be in a suite's test.
string(REGEX MATCHALL "\n  [^ \n]" case_lines "${listing}")
list(LENGTH case_lines expected)
if(NOT listed EQUAL expected)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "${TEST_EXECUTABLE}: ${expected} cases listed, ${listed} found in suites")
endif()
if(suites STREQUAL "")
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test suite:\n${listing}\n${errors}")
endif()

# Until CTest has timed a run, it starts the suites with more cases first, so
# that a long one does not start last and run alone.
set(content "")
foreach(suite IN LISTS suites)
  set(name "${TEST_TARGET}.${suite}")
  string(APPEND content
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES COST ${cases_${suite}}")
  if(NOT TEST_ENVIRONMENT STREQUAL "")
    string(APPEND content " ENVIRONMENT [==[${TEST_ENVIRONMENT}]==]")
  endif()
  string(APPEND content ")\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${content}")
