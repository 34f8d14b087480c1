#!/usr/bin/env bash
# Runs one Win32 test program under Wine in a private 32-bit prefix inside the build tree.
#   wine-test.sh PLATFORM RUNNAME SETUP_SCRIPT EXE [ARGS...]
# PLATFORM is a Wine Windows version (nt40, win98, ...); see wine-prefix.sh for the prefix.
set -u
platform=$1; runname=$2; setup=$3; exe=$4; shift 4
. "$(dirname "$0")/wine-prefix.sh"
gi_prefix "$platform" "$runname"
prefix=$WINEPREFIX

if [ -n "$setup" ]; then
  bash "$setup" || { echo "setup script failed: $setup" >&2; exit 1; }
fi

# A persistent server keeps one Wine session for the whole run, so nothing "reboots" mid-test
# (pending renames and wininit.ini are processed only at a session start).
wineserver -p >/dev/null 2>&1
export GI_WINE_PREFIX=$prefix GI_PLATFORM=$platform
# The run is ended here, before CTest's own timeout, so that the prefix's server and every
# helper process it started are shut down too.
timeout --kill-after=5 "${GI_TEST_TIMEOUT:-280}" wine "$exe" "$@"
rc=$?
[ "$rc" = 124 ] && echo "wine-test.sh: $runname did not end within ${GI_TEST_TIMEOUT:-280} s" >&2
wineserver -k >/dev/null 2>&1
if [ "$rc" = 0 ] && [ -z "${GI_KEEP_PREFIX:-}" ]; then
  rm -rf "$prefix"
fi
exit $rc
