#!/usr/bin/env bash
# Builds all programs, tools and the demo medium (build/demo/medium), checking its string tables.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${GI_BUILD:-$here/build}
bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw32.cmake" >/dev/null
cmake --build "$build" -j "$(nproc)"
if [ "${1:-}" = "--demo" ] && [ -x "$here/scripts/run-demo.sh" ]; then
  bash "$here/scripts/run-demo.sh" "$build"
fi
