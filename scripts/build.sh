#!/usr/bin/env bash
# Builds all programs, tools and the demo medium (build/demo/medium); with --demo it then runs
# the demo job (README command 1).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${GI_BUILD:-$here/build}
bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw32.cmake" >/dev/null
cmake --build "$build" -j "$(nproc)"
# --demo [--auto | --tour]: then the demo medium's job (scripts/run-demo.sh).
if [ "${1:-}" = "--demo" ]; then
  shift
  bash "$here/scripts/run-demo.sh" "$build" "$@"
fi
