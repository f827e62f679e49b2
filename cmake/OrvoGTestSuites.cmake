# Run in script mode after a test program is linked (see orvo_gtest_suites):
# lists the program's gtest suites and writes one ctest test per suite to
# CTEST_FILE.
#   TEST_PROGRAM  the test program
#   TEST_PREFIX   the first part of every test name ("<prefix>:<Suite>")
#   TEST_LABEL    the ctest label of every test
#   TEST_ENVIRONMENT  NAME=value pairs joined by "<sep>"
#   TEST_LAUNCHER  the command each test's program runs under, its words
#                  joined by "<sep>" (none when empty)
#   TEST_TIMEOUT  seconds a suite may run
#   TEST_SHARDS   "<Suite>=<N>" entries joined by "<sep>": each such suite
#                 is N tests "<prefix>:<Suite>/<i>", run with
#                 ORVO_TEST_SHARD=<i>/<N>, each doing its share of the
#                 suite's cases (the suite reads the variable itself)
#   TEST_REALTIME suites joined by "<sep>" that play or record on the real
#                 sound server with wall-clock bounds: each is labelled
#                 "realtime", which scripts/test runs after the others,
#                 beside one another only, and takes two of ctest's slots
#   TEST_PIPEWIRE real-time suites joined by "<sep>" that scripts/test runs
#                 once more on PipeWire: each is labelled "pipewire" too
#   TEST_GROUP    when more than 1, the suites that are neither sharded nor
#                 real-time run that many to a test, in listing order, named
#                 "<prefix>:<SuiteA>+<SuiteB>+…" (a program slow to start)
#   WORKING_DIR   where the program runs, at listing and at test time
#   CTEST_FILE    the file to write
cmake_minimum_required(VERSION 3.25)

# While the build forks other jobs, one of them can briefly hold the
# just-linked program open for writing, and running it then fails with
# "Text file busy"; that one failure is waited out, a few times.
foreach(attempt RANGE 5)
  execute_process(
    COMMAND "${TEST_PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKING_DIR}"
    TIMEOUT 60
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result STREQUAL "Text file busy")
    break()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1)
endforeach()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "listing the tests of ${TEST_PROGRAM} failed (${result}):\n${listing}\n${errors}")
endif()

# A suite line starts in the first column and its first word ends in a dot
# ("Suite." or "Prefix/Suite/0.  # TypeParam = ..."); test lines are indented,
# and a line a program prints before its list has no such word.
string(REGEX MATCHALL "(^|\n)[^ \n#.]+\\.( |\n)" found "${listing}")
set(suites "")
foreach(match IN LISTS found)
  string(REGEX REPLACE "^\n?([^ \n]+)\\..*" "\\1" suite "${match}")
  list(APPEND suites "${suite}")
endforeach()
list(REMOVE_DUPLICATES suites)
if(NOT suites)
  message(FATAL_ERROR "${TEST_PROGRAM} lists no test suites:\n${listing}")
endif()

string(REPLACE "<sep>" ";" environment "${TEST_ENVIRONMENT}")
set(launcher "")
if(TEST_LAUNCHER)
  string(REPLACE "<sep>" ";" words "${TEST_LAUNCHER}")
  foreach(word IN LISTS words)
    string(APPEND launcher "[==[${word}]==] ")
  endforeach()
endif()
# gtest exits with 0 when every test it ran was skipped; such a suite counts
# as skipped. The expression is anchored at the end of the output, so a suite
# in which a test failed after the skipped ones still fails.
set(all_skipped "\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*$")

string(REPLACE "<sep>" ";" shards "${TEST_SHARDS}")
string(REPLACE "<sep>" ";" realtime "${TEST_REALTIME}")
string(REPLACE "<sep>" ";" pipewire "${TEST_PIPEWIRE}")
foreach(suite IN LISTS pipewire)
  if(NOT suite IN_LIST realtime)
    message(FATAL_ERROR "${TEST_PROGRAM}: the PipeWire suite ${suite} is not a real-time one")
  endif()
endforeach()
set(script "")
# _orvo_suite_test(<name> <suites> <environment>): one test running the
# suites of the list <suites> in one process.
function(_orvo_suite_test name suite test_environment)
  list(TRANSFORM suite APPEND ".*" OUTPUT_VARIABLE patterns)
  list(JOIN patterns ":" filter)
  string(APPEND script
    "add_test([==[${name}]==] ${launcher}[==[${TEST_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES\n"
    "  WORKING_DIRECTORY [==[${WORKING_DIR}]==]\n"
    "  TIMEOUT ${TEST_TIMEOUT}\n"
    "  SKIP_REGULAR_EXPRESSION [==[${all_skipped}]==]")
  if(suite IN_LIST pipewire)
    string(APPEND script "\n  LABELS [==[${TEST_LABEL};realtime;pipewire]==]\n  PROCESSORS 2")
  elseif(suite IN_LIST realtime)
    string(APPEND script "\n  LABELS [==[${TEST_LABEL};realtime]==]\n  PROCESSORS 2")
  else()
    string(APPEND script "\n  LABELS [==[${TEST_LABEL}]==]")
  endif()
  if(test_environment)
    string(APPEND script "\n  ENVIRONMENT [==[${test_environment}]==]")
  endif()
  string(APPEND script ")\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()
if(NOT TEST_GROUP)
  set(TEST_GROUP 1)
endif()
set(group "")
foreach(suite IN LISTS suites)
  set(count 0)
  foreach(entry IN LISTS shards)
    if(entry MATCHES "^${suite}=([0-9]+)$")
      set(count "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(count EQUAL 0 AND TEST_GROUP GREATER 1 AND NOT suite IN_LIST realtime)
    list(APPEND group "${suite}")
    list(LENGTH group size)
    if(size EQUAL TEST_GROUP)
      list(JOIN group "+" joined)
      _orvo_suite_test("${TEST_PREFIX}:${joined}" "${group}" "${environment}")
      set(group "")
    endif()
    continue()
  endif()
  if(count EQUAL 0)
    _orvo_suite_test("${TEST_PREFIX}:${suite}" "${suite}" "${environment}")
    continue()
  endif()
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    set(shard_environment ${environment} "ORVO_TEST_SHARD=${index}/${count}")
    _orvo_suite_test("${TEST_PREFIX}:${suite}/${index}" "${suite}" "${shard_environment}")
  endforeach()
endforeach()
if(group)
  list(JOIN group "+" joined)
  _orvo_suite_test("${TEST_PREFIX}:${joined}" "${group}" "${environment}")
endif()
file(WRITE "${CTEST_FILE}" "${script}")
