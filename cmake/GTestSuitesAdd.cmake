# Run after a test executable is built (see routeline_test in tests/CMakeLists.txt): lists its
# GoogleTest cases and writes one CTest test per test suite, which runs that suite's cases in one
# process, named after the executable and the suite ("app_test/SceneIndex": suites of two executables
# may share a name). Variables: NAME, EXE, OUT, WORKDIR, LABELS (comma-separated), COST.
execute_process(COMMAND "${EXE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}" OUTPUT_VARIABLE listing ERROR_VARIABLE errors
                RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc}):\n${listing}${errors}")
endif()

string(REPLACE "," ";" LABELS "${LABELS}")
set(script "")
# Parameter values printed after a case may hold brackets or semicolons, which would join or split
# CMake's list of lines: they are replaced first (a suite's name has none).
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "[" "(" listing "${listing}")
string(REPLACE "]" ")" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # A suite's line is its name and a dot at the start of the line ("Table/StoreDamagedFile."), maybe
  # followed by "  # TypeParam = ..."; its cases follow, indented.
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script
           "add_test([==[${NAME}/${suite}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
           "set_tests_properties([==[${NAME}/${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
           " LABELS [==[${LABELS}]==] COST [==[${COST}]==])\n")
  endif()
endforeach()
file(WRITE "${OUT}" "${script}")
