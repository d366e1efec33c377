#!/bin/sh
# Installs the dependencies, builds Ivora with its tests and runs every test.
# A build/ that is configured already is reused with its other options (CI's
# strict build is); a new one is made without the benchmarks.
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/install-deps.sh"
set -- -DIVORA_BUILD_TESTS=ON -DIVORA_BUILD_WIDGET_TESTS=ON
[ -f "$ROOT/build/CMakeCache.txt" ] || set -- "$@" -DIVORA_BUILD_BENCH=OFF
IVORA_BUILD_DIR="$ROOT/build" "$ROOT/scripts/build.sh" "$@"
ctest --test-dir "$ROOT/build" --output-on-failure -j"${JOBS:-$(nproc)}"
