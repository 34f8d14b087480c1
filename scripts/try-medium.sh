#!/usr/bin/env bash
# Trying a medium as a player gets it (`medium try` runs this; so does the demo job): the
# medium is put in CD-ROM drive D: (read-only, as a real CD) of a private Wine prefix inside
# the build tree, and the game is installed from it:
# - with a display, setup.exe starts for the person at the keyboard, and what it installed
#   is shown when it has ended;
# - without one (or with --auto), the demo driver walks through every page under Xvfb,
#   saving a screenshot of each, shows what was installed, removes the game through its
#   uninstall entry and checks that nothing is left.
#   try-medium.sh BUILD_DIR MEDIUM_DIR [--auto | --tour]
#   --tour   every page and dialog, with staged situations, for the packager's guide: the
#            pictures go to docs/screenshots (the demo medium only; needs root)
# Settings from the environment:
#   GI_TRY_SETTING  the Windows version, nt40 (default) or win98
#   GI_TRY_LOCALE   the locale Wine takes its code page from (default C.UTF-8: US English, 1252)
#   GI_TRY_RUN      the prefix's name below BUILD_DIR/wine/run (default try)
#   GI_TRY_SHOTS    the screenshot folder (default the prefix's path with .screenshots)
#   GI_TRY_KEEP=1   the prefix stays after the automatic walk (it always stays with a display)
#   GI_TRY_PLAY=1   the walk also starts the game from its Start menu entry (the demo game)
# Ends with a line "DEMO OK: ..." and exit code 0, or "DEMO FAILED: ..." and exit code 1.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
usage() { echo "usage: try-medium.sh BUILD_DIR MEDIUM_DIR [--auto | --tour]" >&2; exit 2; }
[ $# -ge 2 ] || usage
build=$(cd "$1" && pwd) || usage
medium=$(cd "$2" && pwd) || usage
mode=${3:-}
case $mode in ""|--auto|--tour|--inside-x) ;; *) usage ;; esac

demo=$build/demo
driver=$demo/demodriver.exe
setting=${GI_TRY_SETTING:-nt40}
case $setting in nt40|win98) ;; *) echo "try-medium.sh: GI_TRY_SETTING is nt40 or win98" >&2; exit 2 ;; esac
export GI_WINE_ROOT=${GI_WINE_ROOT:-$build/wine}
# Wine takes its locale, and with it the ANSI code page, from LC_ALL; C.UTF-8 gives US English
# (where setup offers the registration) and UTF-8 file names on every Debian system.
export LC_ALL=${GI_TRY_LOCALE:-C.UTF-8}
# Wine falls back to US English (code page 1252) for a locale the system has not compiled.
if [ "$LC_ALL" != C.UTF-8 ] && [ "$mode" != --inside-x ] &&
   ! locale -a 2>/dev/null | grep -qix "$(printf '%s' "$LC_ALL" | sed 's/UTF-8/utf8/I')"; then
  echo "try-medium.sh: the locale $LC_ALL is not compiled on this system, so Wine will use code page 1252;" \
       "compile it with: localedef -i ${LC_ALL%%.*} -f UTF-8 $LC_ALL" >&2
fi

# Wine's complaint about the read-only CD's missing volume label is no news here.
wine() {
  command wine "$@" 2> >(grep -v '^wine: Read access denied for device' >&2)
}

step_count=${GI_DEMO_STEP:-0}
step() {
  step_count=$((step_count + 1))
  echo
  echo "== $step_count. $*"
}
fail() {
  echo
  if [ -n "${WINEPREFIX:-}" ]; then
    echo "DEMO FAILED: $* (the Wine prefix $WINEPREFIX stays for a look)"
  else
    echo "DEMO FAILED: $*"
  fi
  exit 1
}

# --- Inside the X server of the automatic walk (try-medium.sh BUILD MEDIUM --inside-x KIND) -----
if [ "$mode" = --inside-x ]; then
  kind=$4
  shots=${5:-}
  wineserver -p >/dev/null 2>&1   # one Wine session for the whole walk
  win() { winepath -w "$1" 2>/dev/null; }
  if [ "$kind" = tour ]; then
    step "The tour: every page of setup and every dialog of the remover"
    wine "$driver" tour "$(win "$demo/tour/screenshots")" || fail "the tour stopped (see above)"
    wineserver -k >/dev/null 2>&1
    exit 0
  fi
  state=$WINEPREFIX.state
  step "Installing the game from D:\\setup.exe, page by page, as a player would"
  wine "$driver" install "$(win "$shots")" "$(win "$state")" || fail "the installation stopped (see above)"
  step "What was installed"
  report=$(wine "$driver" report) || { echo "$report"; fail "the installation is not complete"; }
  echo "$report"
  log=$(printf '%s\n' "$report" | sed -n 's/^  install log: //p' | tr -d '\r')
  log_unix=$(winepath -u "$log" 2>/dev/null)
  [ -f "$log_unix" ] || fail "no install log at $log"
  echo "  the install log, dumped with installlog (log type; kind, hash, time and text of each record):"
  # (the log holds the names in the system's code page, 1252 here; the terminal reads UTF-8)
  "$build/native/installlog" dump "$log_unix" | iconv -c -f WINDOWS-1252 -t UTF-8 | sed 's/^/    /' ||
    fail "installlog cannot read $log"
  if [ "${GI_TRY_PLAY:-}" = 1 ]; then
    step "Playing: the game started from its Start menu entry"
    wine "$driver" play "$(win "$shots")" || fail "the game did not run as it should (see above)"
  fi
  step "Removing the game through its Start menu entry, answering the remover"
  wine "$driver" remove "$(win "$shots")" "$(win "$state")" || fail "the removal left something or stopped (see above)"
  wineserver -k >/dev/null 2>&1
  exit 0
fi

[ -f "$driver" ] || fail "the build is not complete (no $driver): run scripts/build.sh first"
[ -f "$medium/setup.exe" ] || fail "$medium holds no setup.exe: make the medium with medium build first"

# --- The Wine prefix and its drives -------------------------------------------------------------
. "$here/cmake/wine-prefix.sh"
run=${GI_TRY_RUN:-try}
[ "$mode" = --tour ] && run=demo-tour
case $setting in nt40) system="Windows NT 4.0" ;; *) system="Windows 98" ;; esac
step "Preparing a private $system system under Wine (prefix $GI_WINE_ROOT/run/$run, locale $LC_ALL)"
gi_prefix "$setting" "$run" || fail "the Wine prefix could not be made"
prefix=$WINEPREFIX
shots=${GI_TRY_SHOTS:-$prefix.screenshots}
mounts=()
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  local m
  for m in "${mounts[@]}"; do
    case $m in
      cdrom:*) bash "$here/scripts/medium-cdrom.sh" eject "${m#cdrom:}" >/dev/null 2>&1 || true ;;
      *) for _ in 1 2 3 4 5; do mountpoint -q "$m" || break; umount "$m" 2>/dev/null || sleep 1; done
         mountpoint -q "$m" || rmdir "$m" 2>/dev/null || true ;;
    esac
  done
}
trap cleanup EXIT

# insert_cd FOLDER LETTER: the folder as a CD-ROM drive, read-only (a bind mount needs root;
# without it the drive is only marked CD-ROM).
insert_cd() {
  if [ "$(id -u)" = 0 ]; then
    bash "$here/scripts/medium-cdrom.sh" insert "$1" "$2" || fail "the medium could not be put in drive $2:"
    mounts+=("cdrom:$2")
    echo "  drive ${2^^}: CD-ROM, read-only: $1"
  else
    ln -sfn "$1" "$prefix/dosdevices/$2:"
    wine reg add 'HKLM\Software\Wine\Drives' /v "$2:" /d cdrom /f >/dev/null 2>&1
    wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1
    echo "  drive ${2^^}: CD-ROM: $1 (not read-only: mounting needs root)"
  fi
}

# small_drive LETTER SIZE: a drive of exactly that size (tmpfs; needs root).
small_drive() {
  local point=$prefix.tmpfs-$1
  mkdir -p "$point"
  mountpoint -q "$point" || mount -t tmpfs -o "size=$2" tmpfs "$point" || fail "no tmpfs for drive $1:"
  mounts+=("$point")
  ln -sfn "$point" "$prefix/dosdevices/$1:"
  echo "  drive ${1^^}: $2 bytes of room"
}

if [ "$mode" = --tour ]; then
  [ "$(id -u)" = 0 ] || fail "the tour mounts small drives and read-only CDs: run it as root"
  tour=$demo/tour
  step "Setting the tour's stage in $tour"
  rm -rf "$tour"
  mkdir -p "$tour/screenshots"
  # D: the medium with the test builds of the two libraries, which answer from setup's
  # environment; E: the same with 400 small files more, so that copy and removal last long
  # enough to be photographed part-way.
  cp -a "$medium" "$tour/medium-d"
  cp "$build/getinfo/test/GETINFO.dll" "$build/dxver/test/dxver.dll" "$tour/medium-d/"
  cp -a "$tour/medium-d" "$tour/medium-e"
  mkdir -p "$tour/medium-e/data/tour"
  for i in $(seq -w 1 400); do head -c 2000 /dev/zero > "$tour/medium-e/data/tour/file-$i.dat"; done
  insert_cd "$tour/medium-d" d
  insert_cd "$tour/medium-e" e
  small_drive s 2m
  small_drive t 8m
  small_drive u 4m
  mkdir -p "$prefix.tmpfs-u/Temp"
  # A medium whose string table lacks szEreg, in C:\tour\broken.
  broken=$prefix/drive_c/tour/broken
  mkdir -p "$broken"
  cp -a "$tour/medium-d/." "$broken/"
  "$build/native/strtable" unpack "$broken/strings.dat" "$tour/broken.txt" >/dev/null &&
    awk '/^##szEreg\r?$/ {skip = 1; next} /^(##|\/\/)/ {skip = 0} !skip' "$tour/broken.txt" > "$tour/broken-cut.txt" &&
    "$build/native/strtable" pack "$tour/broken-cut.txt" "$broken/strings.dat" >/dev/null ||
    fail "the broken table could not be made"
  echo "  C:\\tour\\broken: the medium with a string table that lacks szEreg"
  GI_DEMO_STEP=$step_count xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$build" "$medium" --inside-x tour || exit 1
  rm -f "$here"/docs/screenshots/*.png
  mkdir -p "$here/docs/screenshots"
  cp "$tour"/screenshots/*.png "$here/docs/screenshots/"
  echo
  echo "DEMO OK: the tour photographed every page and dialog: $(ls "$tour/screenshots" | wc -l) pictures," \
       "copied to docs/screenshots"
  exit 0
fi

insert_cd "$medium" d

# --- With a display: setup for the person at the keyboard ---------------------------------------
if [ "$mode" != --auto ] && [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  # A desktop's window manager looks after the windows here.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d Y /f >/dev/null 2>&1
  wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1
  step "Starting D:\\setup.exe on your display ($DISPLAY); this waits until setup has ended"
  echo "  (for the automatic walk with screenshots instead: add --auto)"
  wine 'D:\setup.exe' || fail "setup.exe could not be started"
  step "What setup installed"
  if report=$(wine "$driver" report); then
    echo "$report"
    play=$(printf '%s\n' "$report" | sed -n 's/^  play entry: //p' | tr -d '\r')
    remove=$(printf '%s\n' "$report" | sed -n 's/^  uninstall entry: //p' | tr -d '\r')
    echo
    echo "  The game stays installed in the prefix $prefix. To play it, and to remove it:"
    echo "    WINEPREFIX='$prefix' HOME='$HOME' wine start '$play'"
    echo "    WINEPREFIX='$prefix' HOME='$HOME' wine start '$remove'"
    echo
    echo "DEMO OK: setup ran on your display and installed the game; the Wine prefix stays: $prefix"
  else
    echo "  nothing: setup was quit before it installed the game"
    echo
    echo "DEMO OK: setup ran on your display (it installed nothing: it was quit or cancelled); the Wine prefix stays: $prefix"
  fi
  exit 0
fi

# --- Without a display: the automatic walk under Xvfb -----------------------------------------
rm -rf "$shots"
mkdir -p "$shots"
echo "  no display to show setup on (or --auto): the demo driver walks through every page under Xvfb"
GI_DEMO_STEP=$step_count xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$build" "$medium" --inside-x job "$shots" || exit 1
wineserver -k >/dev/null 2>&1 || true
echo
if [ "${GI_TRY_KEEP:-}" = 1 ]; then
  kept="the Wine prefix stays for a look: $prefix"
else
  rm -rf "$prefix" "$prefix.state"
  kept="the Wine prefix is removed again"
fi
echo "DEMO OK: the game was installed from the CD-ROM drive$([ "${GI_TRY_PLAY:-}" = 1 ] && echo ", played") and removed again;" \
     "$(ls "$shots" | wc -l) screenshots in $shots; $kept"
exit 0
