# Sourced by the Wine test scripts: gi_prefix PLATFORM RUNNAME sets up a private 32-bit prefix
# $GI_WINE_ROOT/run/RUNNAME, cloned from a per-platform template made once with `wineboot -i`,
# and exports WINEPREFIX, HOME and the Wine settings. The user's own ~/.wine is never touched.
gi_prefix() {
  local platform=$1 runname=$2
  local root=${GI_WINE_ROOT:?GI_WINE_ROOT not set}
  mkdir -p "$root/home" "$root/run"
  export HOME=$root/home
  export WINEARCH=win32 WINEDEBUG=-all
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
      WINEPREFIX=$template wine reg add 'HKCU\Software\Wine' /v Version /d "$platform" /f >/dev/null 2>&1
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
  mkdir -p "$prefix"
  tar -C "$template" --exclude=./drive_c/windows/system32 -cf - . | tar -C "$prefix" -xf -
  cp -al "$template/drive_c/windows/system32" "$prefix/drive_c/windows/system32"
  rm -f "$prefix/.ready" "$prefix/.fonts"
}
