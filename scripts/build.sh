#!/bin/sh
# Configures and builds Ivora into build/ (staging folder: build/stage), or
# into IVORA_BUILD_DIR. Extra arguments are passed to cmake's configure step.
# A folder that is configured already keeps its options; the arguments are
# laid over them. Compilers run through ccache where it is installed.
#   JOBS          parallel build jobs (default: the processors this process may use)
#   IVORA_TARGETS the targets to build (default: all)
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${IVORA_BUILD_DIR:-$ROOT/build}"
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  set -- -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  if command -v ccache >/dev/null; then
    set -- -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
  fi
fi
cmake -S "$ROOT" -B "$BUILD" "$@"
# shellcheck disable=SC2086
cmake --build "$BUILD" -j"${JOBS:-$(nproc)}" ${IVORA_TARGETS:+--target $IVORA_TARGETS}
