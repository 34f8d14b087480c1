#!/usr/bin/env bash
# Builds the benchmark program and runs it under Wine (Windows NT 4 setting) in a private prefix,
# like the tests:
#   bash scripts/bench.sh [runs] [--breakdown] [--no-memory]
# It prints the median time of each phase, engine against plain system calls, with the ratio and
# its target; --breakdown adds the cost of each per-file step of the engine; the memory lines
# (the peak working set of installing 2,000 and 20,000 files) can be left out with --no-memory.
# Timings never fail it. The bar phases open a window, so without a display it runs on a private
# X server.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${GI_BUILD:-$here/build}
bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw32.cmake" >/dev/null
cmake --build "$build" -j "$(nproc)" --target gibench
export GI_WINE_ROOT=$build/wine
# A whole run with the memory lines takes many minutes under Wine: the wrapper's limit is for tests.
export GI_TEST_TIMEOUT=${GI_TEST_TIMEOUT:-14400}
run=(bash "$here/cmake/wine-test.sh" nt40 bench "" "$build/bench/gibench.exe" "$@")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "${run[@]}"
fi
exec "${run[@]}"
