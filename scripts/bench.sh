#!/usr/bin/env bash
# Builds the benchmark program and runs it under Wine (Windows NT 4 setting) in a private prefix,
# like the tests:
#   bash scripts/bench.sh [runs] [--breakdown]
# It prints the median time of each phase, engine against plain system calls, with the ratio and
# its target; --breakdown adds the cost of each per-file step of the engine. Timings never fail it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${GI_BUILD:-$here/build}
bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw32.cmake" >/dev/null
cmake --build "$build" -j "$(nproc)" --target gibench
export GI_WINE_ROOT=$build/wine
exec bash "$here/cmake/wine-test.sh" nt40 bench "" "$build/bench/gibench.exe" "$@"
