#!/bin/sh
# Installs the dependencies, builds Ivora with its tests and runs every test.
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh" -DIVORA_BUILD_TESTS=ON -DIVORA_BUILD_BENCH=OFF
ctest --test-dir "$ROOT/build" --output-on-failure -j"$(nproc)"
