#!/usr/bin/env bash
# Set up, build and run the whole test suite: the optimised build, the AddressSanitizer +
# UndefinedBehaviorSanitizer build, and the threaded tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)
status=0
for preset in release asan; do
  echo "== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: tests"
  ctest --preset "$preset" -j "$jobs" || status=1
done

echo "== tsan: threaded tests"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
# gtest_discover_tests needs the binary run once to list cases; TSan may need ASLR entropy lowered on
# some kernels, which setarch handles when it is there.
ctest --preset tsan -j "$jobs" || status=1

exit $status
