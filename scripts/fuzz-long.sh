#!/bin/sh
# Longer fuzzing for developers, from random seeds, over a corpus of found
# inputs kept in build-sanitize/fuzz-corpus across runs. Not part of CI: a
# finding here is saved into fuzz/corpus/<target>/ with its fix, from where
# CI's fixed-seed run (scripts/fuzz.sh) replays it ever after.
# Usage: scripts/fuzz-long.sh [seconds per target, default 1800] [target...]
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SECONDS_EACH="${1:-1800}"
[ "$#" -eq 0 ] || shift
FUZZ_SEED=0 FUZZ_SECONDS="$SECONDS_EACH" FUZZ_WORK="$ROOT/build-sanitize/fuzz-corpus" exec "$ROOT/scripts/fuzz.sh" "$@"
