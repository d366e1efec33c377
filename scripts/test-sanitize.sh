#!/bin/sh
# The test suite under AddressSanitizer (with leak detection) and
# UndefinedBehaviorSanitizer, in build-sanitize: any finding fails its test.
# Usage: scripts/test-sanitize.sh [extra cmake arguments...]
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build-sanitize"
JOBS="${JOBS:-$(nproc)}"
# The build runs some of its own programs (icons, sounds): they are sanitized
# too and need the same options as the tests get from ctest.
export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$ROOT/cmake/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIVORA_SANITIZE=ON \
  -DIVORA_BUILD_TESTS=ON -DIVORA_BUILD_BENCH=OFF "$@"
cmake --build "$BUILD" -j"$JOBS"
ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS"
