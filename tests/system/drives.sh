#!/usr/bin/env bash
# SETUP script of the whole-system tests: the media in their CD-ROM drives (medium_cdrom.sh),
# and for the installations that cannot be completed:
#   G: the demo medium with a folder of its own in the game's data: one large file (a copy that
#      lasts long enough to be held inside it) and a subfolder with a small one, so that the
#      copy still has a folder to search after the large file; the medium's folder is in the
#      prefix, so that a test can cut the file short or rename the folder;
#   U: a disk with a dozen directory entries (a destination that runs out of them).
set -eu
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
big=$WINEPREFIX/bigcd
rm -rf "$big"
cp -a "${GI_MEDIUM_DIR:?GI_MEDIUM_DIR not set}" "$big"
# Sparse: it costs no disk on the medium's side, only in the destination while it is copied.
mkdir -p "$big/data/movies/extras"
truncate -s 160M "$big/data/movies/intro.avi"
echo "Starfall Harbor: the making of" > "$big/data/movies/extras/credits.txt"
GI_MEDIUM_WRAPPER=$PPID GI_MEDIUM_DIR_G=$big bash "$here/../support/medium_cdrom.sh"

few="$WINEPREFIX.fewentries"
if mountpoint -q "$few"; then umount "$few"; fi
mkdir -p "$few"
# Room enough for the game and its swap space: only the entries run out.
mount -t tmpfs -o size=1g,nr_inodes=12 tmpfs "$few"
ln -sfn "$few" "$WINEPREFIX/dosdevices/u:"
setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done
                for i in $(seq 30); do mountpoint -q "$2" || break; umount "$2" || sleep 1; done
                mountpoint -q "$2" || rmdir "$2"' unmount-few "$PPID" "$few" </dev/null >/dev/null 2>&1 &
