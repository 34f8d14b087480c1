#!/usr/bin/env bash
# Runs one Win32 test program under Wine in a private 32-bit prefix inside the build tree.
#   wine-test.sh PLATFORM RUNNAME SETUP_SCRIPT EXE [ARGS...]
# PLATFORM is a Wine Windows version (nt40, win98, ...). The prefix is cloned from a template
# made once per platform with `wineboot -i`; the user's own ~/.wine and home are never touched.
set -u
platform=$1; runname=$2; setup=$3; exe=$4; shift 4

root=${GI_WINE_ROOT:?GI_WINE_ROOT not set}
mkdir -p "$root/home" "$root/run"
export HOME=$root/home
export WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
unset WINESERVER WINELOADER

template=$root/template-$platform
make_template() {
  rm -rf "$template"
  WINEPREFIX=$template wineboot -i >/dev/null 2>&1
  # The user folders are links to $HOME after wineboot; make them real folders of the prefix.
  for d in "$template"/drive_c/users/*/; do
    for l in "$d"*; do
      if [ -L "$l" ]; then rm "$l"; mkdir -p "$l"; fi
    done
  done
  WINEPREFIX=$template wine reg add 'HKCU\Software\Wine' /v Version /d "$platform" /f >/dev/null 2>&1
  WINEPREFIX=$template wineserver -k >/dev/null 2>&1
  WINEPREFIX=$template wineserver -w >/dev/null 2>&1
  touch "$template/.ready"
}
(
  flock 9
  [ -f "$template/.ready" ] || make_template
) 9>"$root/template-$platform.lock"

prefix=$root/run/$runname
export WINEPREFIX=$prefix
if [ -d "$prefix" ]; then
  wineserver -k >/dev/null 2>&1
  rm -rf "$prefix"
fi
# The system DLL stubs are never written by the tests: hard links keep a clone cheap.
mkdir -p "$prefix"
tar -C "$template" --exclude=./drive_c/windows/system32 -cf - . | tar -C "$prefix" -xf -
cp -al "$template/drive_c/windows/system32" "$prefix/drive_c/windows/system32"
rm -f "$prefix/.ready"

if [ -n "$setup" ]; then
  bash "$setup" || { echo "setup script failed: $setup" >&2; exit 1; }
fi

# A persistent server keeps one Wine session for the whole run, so nothing "reboots" mid-test
# (pending renames and wininit.ini are processed only at a session start).
wineserver -p >/dev/null 2>&1
export GI_WINE_PREFIX=$prefix GI_PLATFORM=$platform
wine "$exe" "$@"
rc=$?
wineserver -k >/dev/null 2>&1
if [ "$rc" = 0 ] && [ -z "${GI_KEEP_PREFIX:-}" ]; then
  rm -rf "$prefix"
fi
exit $rc
