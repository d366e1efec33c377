#!/bin/sh
# Builds the benchmarks and runs them all (or those named as arguments).
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh" -DIVORA_BUILD_BENCH=ON
cd "$ROOT/build/stage"
if [ "$#" -eq 0 ]; then
  set -- $(cd "$ROOT/build/bench" && find . -maxdepth 1 -type f -perm -u+x -name 'bench_*' | sed 's|^\./||' | sort)
fi
for bench in "$@"; do
  echo "== $bench"
  "$ROOT/build/bench/$bench"
done
