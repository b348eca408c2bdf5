# Precompiled headers for the tests in the sanitizer builds: the standard library, GoogleTest and
# GoogleMock, compiled once per build and shared by every test executable, so a file of test cases
# no longer parses gtest and gmock on its own. A set that no longer fits an executable (a macro the
# headers look at defined differently) fails the build with -Winvalid-pch rather than quietly parsing
# the headers again.
# Only there, where the tests' own code is not optimised (routeline_test_code): optimised, GCC 12 no
# longer recognises libstdc++'s inlined code as a system header's through a precompiled header and
# fails the build on its false -Wstringop-overflow and -Warray-bounds reports there.
option(ROUTELINE_PCH "Precompiled headers for the tests (only with ROUTELINE_SANITIZE)" OFF)

# routeline_precompiled(TARGET): TARGET, a test executable, starts from the tests' precompiled headers.
function(routeline_precompiled target)
  if(TARGET routeline_pch_test)
    target_precompile_headers(${target} REUSE_FROM routeline_pch_test)
  endif()
endfunction()

if(NOT ROUTELINE_PCH OR NOT ROUTELINE_SANITIZE OR NOT ROUTELINE_TESTS)
  return()
endif()
find_package(GTest REQUIRED)
add_library(routeline_pch_test OBJECT cmake/pch/pch.cpp)
target_link_libraries(routeline_pch_test PRIVATE GTest::gtest GTest::gmock)
# The same switches as the executables that use it: -Wpedantic and the optimisation level change which
# macros the compiler defines, and a header set built without them would not fit.
routeline_warnings(routeline_pch_test)
routeline_test_code(routeline_pch_test)
target_precompile_headers(routeline_pch_test PRIVATE
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <fstream> <functional> <limits> <map> <memory> <mutex> <optional> <set> <sstream>
  <stdexcept> <string> <string_view> <thread> <unordered_map> <utility> <variant> <vector>
  <gmock/gmock.h> <gtest/gtest.h>)
