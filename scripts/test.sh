#!/usr/bin/env bash
# Builds everything and runs the whole test suite under Wine, once per emulated platform
# (Windows NT and Windows 98), on a private X server.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${GI_BUILD:-$here/build}
bash "$here/scripts/build.sh"
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
xvfb-run -a -s "-screen 0 1024x768x24" \
  ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
