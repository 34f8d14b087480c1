#!/usr/bin/env bash
# Drive T: is a 1 MiB tmpfs, so that a copy can run out of disk space.
# The mount sits beside the prefix (not in it): the wrapper removes a passing run's prefix,
# and removing a mounted folder would fail. It is unmounted when the run that made it ends,
# and a mount left by an earlier, interrupted run is unmounted first.
set -eu
mnt="$WINEPREFIX.tiny"
if mountpoint -q "$mnt"; then umount "$mnt"; fi
mkdir -p "$mnt"
mount -t tmpfs -o size=1m tmpfs "$mnt"
ln -sfn "$mnt" "$WINEPREFIX/dosdevices/t:"

# $PPID is the wrapper that runs this run's test program; unmount once it has ended. A later
# run of the same test mounts at the same place and takes the owner file over: a watcher
# whose run no longer owns the mount leaves it alone.
echo "$PPID" > "$mnt.owner"
setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done
    [ "$(cat "$2.owner" 2>/dev/null)" = "$1" ] && umount "$2" && rmdir "$2" && rm -f "$2.owner"' \
    unmount-tiny "$PPID" "$mnt" </dev/null >/dev/null 2>&1 &
