#!/bin/sh
# Fuzzing as CI runs it, in the sanitizer build (build-sanitize, built here
# when missing). Each fuzz target (fuzz/fuzz_*.cpp) first runs every input of
# its corpus in the repository, fuzz/corpus/<target>/: earlier findings and a
# few valid files. Then it fuzzes for FUZZ_SECONDS from the fixed seed
# FUZZ_SEED, starting over from that corpus, so that a run fails only on what
# the code under test does differently, not on the luck of a random seed.
# Inputs it finds go to FUZZ_WORK (a new folder each run by default). A
# failure stops the script with the log's end and the input's place; mend the
# fault and save the input into fuzz/corpus/<target>/ with the fix.
#   FUZZ_SECONDS  fuzzing time per target (default 60)
#   FUZZ_SEED     libFuzzer's seed (default 1; 0 draws one at random)
#   FUZZ_WORK     folder of the inputs found, kept across runs when given
# Usage: scripts/fuzz.sh [target...]   (scripts/fuzz-long.sh: longer, random)
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build-sanitize"
SECONDS_EACH="${FUZZ_SECONDS:-60}"
SEED="${FUZZ_SEED:-1}"
# shellcheck disable=SC2046,SC2012 # target names are plain words
[ "$#" -gt 0 ] || set -- $(cd "$ROOT/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
TARGETS="$*"

export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$ROOT/cmake/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
IVORA_BUILD_DIR="$BUILD" IVORA_TARGETS="$TARGETS" "$ROOT/scripts/build.sh" -C "$ROOT/cmake/SanitizeBuild.cmake" >/dev/null

if [ -n "${FUZZ_WORK:-}" ]; then
  WORK="$FUZZ_WORK"
else
  WORK="$(mktemp -d)"
  trap 'rm -rf "$WORK"' EXIT
fi
FINDINGS="$BUILD/findings"
mkdir -p "$FINDINGS"

# Runs the fuzzer with its log in a file; on failure prints the log's end.
run() {
  step="$1"
  shift
  log="$BUILD/$target.$step.log"
  "./$target" "$@" >"$log" 2>&1 && return
  tail -n 80 "$log"
  if [ "$step" = corpus ]; then
    echo "fuzz: $target fails on $(grep '^Running: ' "$log" | tail -n 1 | cut -d' ' -f2-):" \
      "a fault found before is back" >&2
  else
    echo "fuzz: $target found a new failure, its input is in $FINDINGS;" \
      "mend the fault and add the input to fuzz/corpus/$target/ with the fix" >&2
  fi
  exit 1
}

cd "$BUILD/stage" # the schemas and option files are found from here
for target in $TARGETS; do
  corpus="$ROOT/fuzz/corpus/$target"
  [ -d "$corpus" ] || { echo "fuzz: $target has no corpus folder fuzz/corpus/$target" >&2; exit 1; }
  dictionary=""
  [ -f "$ROOT/fuzz/$target.dict" ] && dictionary="-dict=$ROOT/fuzz/$target.dict"
  options="-rss_limit_mb=2048 -timeout=10 -artifact_prefix=$FINDINGS/$target-"
  echo "== $target: $(find "$corpus" -type f | wc -l) corpus inputs, then $SECONDS_EACH s from seed $SEED"
  # shellcheck disable=SC2046,SC2086
  run corpus $options $(find "$corpus" -type f | sort)
  mkdir -p "$WORK/$target"
  # shellcheck disable=SC2086
  run fuzzing $options $dictionary -seed="$SEED" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
    "$WORK/$target" "$corpus"
  grep -E "^Done|stat::number_of_executed_units" "$BUILD/$target.fuzzing.log" || true
done
