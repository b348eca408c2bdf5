# Precompiled headers for the sanitizer builds: the standard library for the game's libraries, and the
# standard library with GoogleTest and GoogleMock for the tests. Each set is compiled once per build
# and shared by every target that uses it, so a test file no longer parses gtest and gmock on its own.
# A set that no longer fits a target (a macro the headers look at defined differently) fails the build
# with -Winvalid-pch rather than quietly parsing the headers again.
# Off in the optimised build: through a precompiled header GCC 12 no longer recognises libstdc++'s
# inlined code as a system header's at -O3 and fails the build on its false -Wstringop-overflow and
# -Warray-bounds reports there. The sanitizer presets turn it on.
option(ROUTELINE_PCH "Precompiled headers for the libraries and the tests" OFF)
set(ROUTELINE_PCH_STD
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <fstream> <functional> <limits> <map> <memory> <mutex> <optional> <set> <sstream>
  <stdexcept> <string> <string_view> <thread> <unordered_map> <utility> <variant> <vector>)

# routeline_precompiled(TARGET [TEST]): TARGET's files start from the standard library's precompiled
# headers, or with TEST from the tests' set.
function(routeline_precompiled target)
  if(NOT ROUTELINE_PCH)
    return()
  endif()
  cmake_parse_arguments(P "TEST" "" "" ${ARGN})
  if(P_TEST)
    target_precompile_headers(${target} REUSE_FROM routeline_pch_test)
  else()
    target_precompile_headers(${target} REUSE_FROM routeline_pch_std)
  endif()
endfunction()

if(NOT ROUTELINE_PCH)
  return()
endif()
add_library(routeline_pch_std OBJECT cmake/pch/pch.cpp)
target_precompile_headers(routeline_pch_std PRIVATE ${ROUTELINE_PCH_STD})
# The same warning switches as the targets that use it: -Wpedantic changes which macros the compiler
# defines, and a header set built without it would not fit.
routeline_warnings(routeline_pch_std)

if(ROUTELINE_TESTS)
  find_package(GTest REQUIRED)
  add_library(routeline_pch_test OBJECT cmake/pch/pch.cpp)
  target_link_libraries(routeline_pch_test PRIVATE GTest::gtest GTest::gmock)
  routeline_test_code(routeline_pch_test)
  target_precompile_headers(routeline_pch_test PRIVATE ${ROUTELINE_PCH_STD} <gmock/gmock.h> <gtest/gtest.h>)
  routeline_warnings(routeline_pch_test)
endif()
