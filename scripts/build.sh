#!/bin/sh
# Configures and builds Ivora into build/ (staging folder: build/stage).
# Extra arguments are passed to cmake's configure step.
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${IVORA_BUILD_DIR:-$ROOT/build}"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$BUILD" -j"$(nproc)"
