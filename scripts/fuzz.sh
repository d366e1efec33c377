#!/bin/sh
# Builds the fuzz targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz and runs each for FUZZ_SECONDS
# (60 by default) from its seed corpus. A finding stops the script with the
# target's failure; its input is kept in build-fuzz/findings.
# Usage: FUZZ_SECONDS=60 scripts/fuzz.sh [target...]
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build-fuzz"
SECONDS_EACH="${FUZZ_SECONDS:-60}"
JOBS="${JOBS:-$(nproc)}"
TARGETS="${*:-fuzz_board_loader fuzz_settings_reader fuzz_device_config fuzz_vanta_convert fuzz_design_importers fuzz_frame_decoder}"

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIVORA_BUILD_FUZZ=ON \
  -DIVORA_BUILD_TESTS=OFF -DIVORA_BUILD_BENCH=OFF
# shellcheck disable=SC2086
cmake --build "$BUILD" -j"$JOBS" --target $TARGETS

seeds_of() {
  case "$1" in
    fuzz_board_loader) echo "$ROOT/fuzz/corpus" ;;
    fuzz_settings_reader) echo "$ROOT/fuzz/corpus_settings" ;;
    fuzz_device_config) echo "$ROOT/fuzz/corpus_device_config" ;;
    fuzz_vanta_convert) echo "$ROOT/fuzz/corpus_vanta" ;;
    fuzz_design_importers) echo "$ROOT/fuzz/corpus_design" ;;
    fuzz_frame_decoder) echo "$ROOT/fuzz/corpus_frames" ;;
  esac
}

mkdir -p "$BUILD/findings"
export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$ROOT/cmake/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD/stage"  # the schemas and option files are found from here
for target in $TARGETS; do
  corpus="$BUILD/corpus/$target"
  mkdir -p "$corpus"
  dictionary=""
  [ "$target" = fuzz_board_loader ] && dictionary="-dict=$ROOT/fuzz/board.dict"
  echo "== $target: $SECONDS_EACH s"
  # The fuzzer's progress lines go to a log; a finding prints the log's end.
  log="$BUILD/$target.log"
  # shellcheck disable=SC2086
  if ! "./$target" $dictionary -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$BUILD/findings/$target-" -print_final_stats=1 "$corpus" "$(seeds_of "$target")" >"$log" 2>&1; then
    tail -n 80 "$log"
    echo "fuzz: $target found a failure; its input is in $BUILD/findings" >&2
    exit 1
  fi
  grep -E "^Done|stat::number_of_executed_units" "$log" || true
done
