#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12. Does nothing when all is present.
set -euo pipefail

# fonts-wine: Wine's own fonts, MS Sans Serif among them (the dialogs' font and the demo's).
need_pkgs=(mingw-w64 g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 cmake make g++ doctest-dev
           wine wine32:i386 wine64 xvfb xauth xdotool locales fonts-dejavu-core fonts-dejavu-extra fonts-wine
           xorriso)

# The fuzz targets: clang with its libFuzzer and sanitizer runtimes.
need_pkgs+=(clang-14 libclang-rt-14-dev)

have_all=1
dpkg --print-foreign-architectures | grep -qx i386 || have_all=0
if [ "$have_all" = 1 ]; then
  for p in "${need_pkgs[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
      have_all=0; break
    fi
  done
fi
[ "$have_all" = 1 ] && exit 0

if [ "$(id -u)" != 0 ]; then
  echo "install-deps: missing packages; run this script as root (apt-get is needed)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
dpkg --add-architecture i386
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${need_pkgs[@]}" >/dev/null
