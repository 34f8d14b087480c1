#!/usr/bin/env bash
# SETUP script of the copy tests: drive T: is a 1 MiB tmpfs (a disk that runs full during the
# copy), drive R: a CD-ROM drive (a destination where no install log can be created), drive U:
# a tmpfs with a dozen directory entries.
set -eu
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Sourced, so that the tiny drive's clean-up waits for the run's wrapper ($PPID), not for
# this script.
. "$here/../copy/tiny_drive.sh"
GI_CDROM_DRIVE=r: bash "$here/../support/cdrom_drive.sh"
# Drive U: has room for a dozen directory entries only (a destination that runs out of them).
few="$WINEPREFIX.fewentries"
if mountpoint -q "$few"; then umount "$few"; fi
mkdir -p "$few"
mount -t tmpfs -o size=8m,nr_inodes=12 tmpfs "$few"
ln -sfn "$few" "$WINEPREFIX/dosdevices/u:"
setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done; umount "$2" && rmdir "$2"' \
    unmount-few "$PPID" "$few" </dev/null >/dev/null 2>&1 &
