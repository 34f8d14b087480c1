#!/usr/bin/env bash
# Puts a medium folder in a CD-ROM drive of a private Wine prefix, read-only as a real CD,
# and takes it out again. WINEPREFIX names the prefix (made with cmake/wine-prefix.sh);
# mounting needs root.
#   medium-cdrom.sh insert MEDIUM_DIR [DRIVE] [--until-exit PID]
#   medium-cdrom.sh eject [DRIVE]
# DRIVE is a letter (default d). insert makes a read-only bind mount of the medium beside the
# prefix (never inside it, so removing the prefix cannot reach the medium), links the drive
# to it, gives it the type cdrom and ends the prefix's wineserver, since Wine reads drive
# types only when a session starts. With --until-exit the mount is undone by itself once
# that process has ended (for the SETUP scripts of the tests). eject undoes insert.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../cmake/wine-prefix.sh"   # gi_wine_settings_view

usage() {
  echo "usage: medium-cdrom.sh insert MEDIUM_DIR [DRIVE] [--until-exit PID] | eject [DRIVE]" >&2
  exit 2
}

: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix}"
[ $# -ge 1 ] || usage
command=$1; shift

letter() {
  local d=${1:-d}
  d=${d%:}
  d=$(printf '%s' "$d" | tr 'A-Z' 'a-z')
  [[ $d =~ ^[a-z]$ ]] || { echo "medium-cdrom.sh: not a drive letter: $1" >&2; exit 2; }
  printf '%s' "$d"
}

# Unmounts a mount point (a wineserver that is just ending may hold it a moment longer).
undo_mount() {
  local point=$1 i
  for i in $(seq 30); do
    mountpoint -q "$point" || break
    umount "$point" 2>/dev/null || sleep 1
  done
  if mountpoint -q "$point"; then
    echo "medium-cdrom.sh: $point is still mounted" >&2
    return 1
  fi
  rmdir "$point" 2>/dev/null || true
}

# The id of the mount at a mount point (as /proc/self/mountinfo writes the point: blanks and
# backslashes in octal), or nothing.
mount_id() {
  P=$(printf '%s' "$1" | sed 's/\\/\\134/g; s/ /\\040/g; s/\t/\\011/g') \
    awk '$5 == ENVIRON["P"] { id = $1 } END { print id }' /proc/self/mountinfo
}

case $command in
unmount-after)
  # (the watcher of insert --until-exit) Once the process has ended, undoes the mount with the
  # id it had, and only that one: a run that follows at once with the same prefix may have
  # put its own medium at the same place meanwhile.
  [ $# -eq 3 ] || usage
  while kill -0 "$1" 2>/dev/null; do sleep 1; done
  for i in $(seq 30); do
    [ -n "$3" ] && [ "$(mount_id "$2")" = "$3" ] || break
    if umount "$2" 2>/dev/null; then
      mountpoint -q "$2" || rmdir "$2" 2>/dev/null || true
      break
    fi
    sleep 1
  done
  ;;
insert)
  [ $# -ge 1 ] || usage
  medium=$(cd "$1" && pwd) || { echo "medium-cdrom.sh: not a folder: $1" >&2; exit 1; }
  shift
  drive=d; until_pid=
  while [ $# -gt 0 ]; do
    case $1 in
      --until-exit) [ $# -ge 2 ] || usage; until_pid=$2; shift 2 ;;
      *) drive=$1; shift ;;
    esac
  done
  drive=$(letter "$drive")
  point=$WINEPREFIX.cdrom-$drive
  undo_mount "$point" 2>/dev/null || true
  mkdir -p "$point"
  mount --bind "$medium" "$point"
  mount -o remount,bind,ro "$point"
  if touch "$point/.medium-cdrom-probe" 2>/dev/null; then
    rm -f "$point/.medium-cdrom-probe"
    undo_mount "$point"
    echo "medium-cdrom.sh: the mount of $medium is not read-only" >&2
    exit 1
  fi
  mkdir -p "$WINEPREFIX/dosdevices"
  rm -f "$WINEPREFIX/dosdevices/$drive::"
  ln -sfn "$point" "$WINEPREFIX/dosdevices/$drive:"
  wine reg add 'HKLM\Software\Wine\Drives' /v "$drive:" /d cdrom /f $(gi_wine_settings_view) >/dev/null 2>&1
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  if [ -n "$until_pid" ]; then
    setsid bash "${BASH_SOURCE[0]}" unmount-after "$until_pid" "$point" "$(mount_id "$point")" \
      </dev/null >/dev/null 2>&1 &
  fi
  ;;
eject)
  drive=$(letter "${1:-d}")
  point=$WINEPREFIX.cdrom-$drive
  link=$WINEPREFIX/dosdevices/$drive:
  if [ -L "$link" ] && [ "$(readlink "$link")" = "$point" ]; then
    rm -f "$link"
    wine reg delete 'HKLM\Software\Wine\Drives' /v "$drive:" /f $(gi_wine_settings_view) >/dev/null 2>&1 || true
  fi
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  undo_mount "$point"
  ;;
*)
  usage
  ;;
esac
