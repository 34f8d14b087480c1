# Sourced by the Wine test scripts: gi_prefix PLATFORM RUNNAME sets up a private prefix
# $GI_WINE_ROOT/run/RUNNAME, cloned from a per-platform template made once with `wineboot -i`,
# and exports WINEPREFIX, HOME and the Wine settings. The user's own ~/.wine is never touched.
# PLATFORM is a Wine Windows version (nt40, win98, ...) for a 32-bit prefix, or a version with
# "-64" (win10-64) for a 64-bit one, where the 32-bit programs run under WoW64.
gi_prefix() {
  local platform=$1 runname=$2
  local root=${GI_WINE_ROOT:?GI_WINE_ROOT not set}
  local version=${platform%-64} arch=win32
  [ "$version" != "$platform" ] && arch=win64
  mkdir -p "$root/home" "$root/run"
  export HOME=$root/home
  export WINEARCH=$arch WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
  unset WINESERVER WINELOADER

  local template=$root/template-$platform
  (
    flock 9
    if [ ! -f "$template/.ready" ]; then
      rm -rf "$template"
      WINEPREFIX=$template wineboot -i >/dev/null 2>&1
      # The user folders are links to $HOME after wineboot; make them real folders of the prefix.
      for d in "$template"/drive_c/users/*/; do
        for l in "$d"*; do
          if [ -L "$l" ]; then rm "$l"; mkdir -p "$l"; fi
        done
      done
      WINEPREFIX=$template wine reg add 'HKCU\Software\Wine' /v Version /d "$version" /f >/dev/null 2>&1
      # The test X server has no window manager: Wine would wait about 2 s for every managed
      # top-level window to close; unmanaged ones close at once.
      WINEPREFIX=$template wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
      # A crashing program prints its backtrace and ends instead of waiting in a crash dialog.
      WINEPREFIX=$template wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
      WINEPREFIX=$template wineserver -k >/dev/null 2>&1
      WINEPREFIX=$template wineserver -w >/dev/null 2>&1
      touch "$template/.ready"
    fi
    # Wine's own fonts (package fonts-wine: MS Sans Serif, the dialogs' font, among them).
    # This Wine reads fonts from the prefix's Fonts folder, not from its data folder.
    if [ -d /usr/share/wine/fonts ] && [ ! -f "$template/.fonts" ]; then
      cp /usr/share/wine/fonts/* "$template/drive_c/windows/Fonts/" && touch "$template/.fonts"
    fi
  ) 9>"$root/template-$platform.lock"

  local prefix=$root/run/$runname
  export WINEPREFIX=$prefix
  if [ -d "$prefix" ]; then
    wineserver -k >/dev/null 2>&1
    rm -rf "$prefix"
  fi
  # The system DLL stubs are never written by the tests: hard links keep a clone cheap.
  local dlls=system32
  [ -d "$template/drive_c/windows/syswow64" ] && dlls="system32 syswow64"
  mkdir -p "$prefix"
  tar -C "$template" $(for d in $dlls; do printf -- '--exclude=./drive_c/windows/%s ' "$d"; done) -cf - . |
    tar -C "$prefix" -xf -
  for d in $dlls; do cp -al "$template/drive_c/windows/$d" "$prefix/drive_c/windows/$d"; done
  rm -f "$prefix/.ready" "$prefix/.fonts"
}

# Prints the option that makes `wine reg` reach Wine's own settings under HKLM\Software
# (drive types among them): in a 64-bit prefix `wine reg` is the 32-bit program, whose writes
# land in the 32-bit view, which Wine does not read. Nothing for a 32-bit prefix.
gi_wine_settings_view() {
  [ -d "${WINEPREFIX:?}/drive_c/windows/syswow64" ] && printf '%s' /reg:64
  return 0
}
