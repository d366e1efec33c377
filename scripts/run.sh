#!/bin/sh
# Installs the dependencies, builds Ivora and starts it with a virtual measurer.
# Arguments replace the default measurer description, e.g.:
#   scripts/run.sh virtual --ref virtual --en
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh" -DIVORA_BUILD_TESTS=OFF -DIVORA_BUILD_BENCH=OFF
cd "$ROOT/build/stage"
[ "$#" -eq 0 ] && set -- virtual
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting Ivora under xvfb-run (a virtual X server, nothing is shown)"
  exec xvfb-run -a ./ivora "$@"
fi
exec ./ivora "$@"
