#!/bin/sh
# The test suite under AddressSanitizer (with leak detection) and
# UndefinedBehaviorSanitizer, in build-sanitize: any finding fails its test.
# Usage: scripts/test-sanitize.sh [extra cmake arguments...]
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build-sanitize"
JOBS="${JOBS:-$(nproc)}"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIVORA_SANITIZE=ON \
  -DIVORA_BUILD_TESTS=ON -DIVORA_BUILD_BENCH=OFF "$@"
cmake --build "$BUILD" -j"$JOBS"
ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS"
