#!/bin/sh
# Checks that every C++ source tracked by git follows the root .clang-format.
# Prints the offending lines and exits non-zero when any file needs formatting.
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "check-format: every source is formatted"
