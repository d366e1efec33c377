#!/bin/sh
# The libraries, the command-line tools, the logic tests and the fuzz targets
# built with clang, AddressSanitizer (with leak detection) and
# UndefinedBehaviorSanitizer in build-sanitize (cmake/SanitizeBuild.cmake),
# and the tests run there: any finding fails its test. Tests of windows and
# widgets are left to the plain build (ivora_widget_tests in
# cmake/Ivora.cmake); scripts/fuzz.sh fuzzes in this same build.
# Usage: scripts/test-sanitize.sh [extra cmake arguments...]
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build-sanitize"
# The build runs some of its own programs (icons, sounds): they are sanitized
# too and need the same options as the tests get from ctest.
export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$ROOT/cmake/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
IVORA_BUILD_DIR="$BUILD" "$ROOT/scripts/build.sh" -C "$ROOT/cmake/SanitizeBuild.cmake" "$@"
ctest --test-dir "$BUILD" --output-on-failure -j"${JOBS:-$(nproc)}" -LE widget
