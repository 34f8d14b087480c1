#!/usr/bin/env bash
# Builds the benchmark program and runs it under Wine (Windows NT 4 setting) in a private prefix,
# like the tests:
#   bash scripts/bench.sh [runs] [--breakdown] [--no-memory] [--no-engine] [--no-whole]
# It prints the median time of each phase, engine against plain system calls, with the ratio and
# its target; --breakdown adds the cost of each per-file step of the engine; the memory lines
# (the peak working set of installing 2,000 and 20,000 files) can be left out with --no-memory.
# Then the whole programs as a player waits for them, in as many rounds as runs: setup.exe and
# the remover on a medium of each tree (made here by the medium tool, in CD-ROM drives D: and
# E:), the peer NSIS (Debian's nsis, installed here when missing; its installers built by
# makensis from bench/peer.nsi) on the same trees, and the plain floors; --no-whole leaves them
# out, --no-engine the engine's phases. GI_BENCH_LANDED=DIR (a folder holding an earlier
# build's setup.exe, GETINFO.dll and dxver.dll) races that build's media in the same rounds
# (drives F: and G:). Timings never fail it. The bar phases and setup open windows, so without
# a display it runs on a private X server.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${GI_BUILD:-$here/build}
bash "$here/scripts/install-deps.sh"
args=() whole=1
for a in "$@"; do
  if [ "$a" = --no-whole ]; then whole=0; else args+=("$a"); fi
done
cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw32.cmake" >/dev/null
targets=(gibench)
[ "$whole" = 1 ] && targets+=(demo_medium native_tools)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
export GI_WINE_ROOT=$build/wine
# A whole run with the memory lines takes many minutes under Wine: the wrapper's limit is for tests.
export GI_TEST_TIMEOUT=${GI_TEST_TIMEOUT:-14400}
setup_script=""

# A path of the host as the prefix's programs see it, through drive Z:.
windows_path() { printf 'Z:%s' "$1" | tr '/' '\\'; }

if [ "$whole" = 1 ]; then
  if ! command -v makensis >/dev/null; then
    if [ "$(id -u)" != 0 ]; then echo "bench.sh: the peer needs the package nsis (apt, as root)" >&2; exit 1; fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y nsis >/dev/null || {
      apt-get update >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y nsis >/dev/null; }
  fi
  work=$build/bench/whole
  mkdir -p "$work/peer"
  for tree in small large; do
    game=$work/game_$tree
    if [ ! -f "$game.stamp" ] || [ "$here/bench/make_bench_game.sh" -nt "$game.stamp" ]; then
      bash "$here/bench/make_bench_game.sh" "$game" "$build/demo/game" "$tree"
      touch "$game.stamp"
    fi
    "$build/native/medium" build "$work/medium_$tree" --from "$game" --programs "$build/demo/programs" >/dev/null
    if [ -n "${GI_BENCH_LANDED:-}" ]; then
      "$build/native/medium" build "$work/landed_$tree" --from "$game" --programs "$GI_BENCH_LANDED" >/dev/null
    fi
    peer=$work/peer/$tree.exe
    if [ ! -f "$peer" ] || [ "$game.stamp" -nt "$peer" ] || [ "$here/bench/peer.nsi" -nt "$peer" ]; then
      makensis -V1 -DOUTFILE="$peer" -DDATA="$game/data" "$here/bench/peer.nsi"
    fi
  done
  if [ ! -f "$work/peer/empty.exe" ] || [ "$here/bench/peer.nsi" -nt "$work/peer/empty.exe" ]; then
    makensis -V1 -DOUTFILE="$work/peer/empty.exe" "$here/bench/peer.nsi"
  fi
  export GI_MEDIUM_DIR=$work/medium_small GI_MEDIUM_DIR_E=$work/medium_large
  setup_script=$here/tests/support/medium_cdrom.sh
  args+=(--media 'D:\' 'E:\' --peer "$(windows_path "$work/peer/")")
  if [ -n "${GI_BENCH_LANDED:-}" ]; then
    export GI_MEDIUM_DIR_F=$work/landed_small GI_MEDIUM_DIR_G=$work/landed_large
    args+=(--landed 'F:\' 'G:\')
  fi
fi

run=(bash "$here/cmake/wine-test.sh" nt40 bench "$setup_script" "$build/bench/gibench.exe" "${args[@]}")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "${run[@]}"
fi
exec "${run[@]}"
