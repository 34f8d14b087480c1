#!/usr/bin/env bash
# The demo medium's job, README command 1 after the build: the medium of the demo game
# Starfall Harbor is made and checked, then tried with `medium try` as a packager tries
# theirs: put in CD-ROM drive D: (read-only, as a real CD) of a private Wine prefix inside
# the build tree, and installed from it:
# - with a display, setup.exe starts for the person at the keyboard, and what it installed
#   is shown when it has ended;
# - without one (or when asked), the demo driver walks through every page under Xvfb,
#   saving a screenshot of each in build/demo/screenshots, starts the game from its Start
#   menu entry, removes it through its uninstall entry and checks that nothing is left.
#   run-demo.sh BUILD_DIR [--auto | --tour]
#   --auto (or GI_DEMO_AUTO=1)  the automatic walk even when a display is there
#   --tour                      every page and dialog, with staged situations, for the
#                               packager's guide: the pictures go to docs/screenshots
# For the test suite's run of the walk: GI_DEMO_RUN names the prefix (default demo),
# GI_DEMO_SHOTS the screenshot folder, GI_DEMO_MEDIUM_READY=1 takes the medium as the build
# made it (checked, not made again).
# Ends with a line "DEMO OK: ..." and exit code 0, or "DEMO FAILED: ..." and exit code 1.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: run-demo.sh BUILD_DIR [--auto | --tour]}
build=$(cd "$build" && pwd)
mode=${2:-}
case $mode in ""|--auto|--tour) ;; *) echo "usage: run-demo.sh BUILD_DIR [--auto | --tour]" >&2; exit 2 ;; esac
[ "${GI_DEMO_AUTO:-}" = 1 ] && [ -z "$mode" ] && mode=--auto

demo=$build/demo
medium=$demo/medium
tool=$build/native/medium
fail() {
  echo
  echo "DEMO FAILED: $*"
  exit 1
}

[ -x "$tool" ] && [ -f "$demo/demodriver.exe" ] || fail "the build is not complete: run scripts/build.sh first"
echo
if [ "${GI_DEMO_MEDIUM_READY:-}" = 1 ]; then
  echo "== 1. Checking the demo medium $medium as the build made it"
else
  echo "== 1. Making the demo medium $medium from $demo/game"
  "$tool" build "$medium" --from "$demo/game" --programs "$demo/programs" --iso "$demo/starfall.iso" ||
    fail "the medium tool refused the demo game"
fi
"$tool" check "$medium" || fail "the finished medium does not pass the check"
echo "  what it holds (bytes, path):"
(cd "$medium" && find . -mindepth 1 \( -type d -printf '       folder  %P/\n' \) -o -printf '  %11s  %P\n' | sort -k2)
[ -f "$demo/starfall.iso" ] && echo "  its CD image: $demo/starfall.iso ($(stat -c %s "$demo/starfall.iso") bytes)"

export GI_DEMO_STEP=1
if [ "$mode" = --tour ]; then
  exec bash "$here/scripts/try-medium.sh" "$build" "$medium" --tour
fi
# The demo game is played too, and its prefix goes once the walk has shown everything.
export GI_TRY_RUN=${GI_DEMO_RUN:-demo} GI_TRY_SHOTS=${GI_DEMO_SHOTS:-$demo/screenshots} GI_TRY_PLAY=1 GI_TRY_KEEP=0
exec "$tool" try "$medium" ${mode:+"$mode"}
