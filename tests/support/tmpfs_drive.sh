# Sourced by SETUP scripts: `tmpfs_drive LETTER SIZE` makes drive LETTER: of the prefix a
# tmpfs of SIZE (as mount takes it: 4m, 512k, 5g), so its free space is known to the byte.
# The mount lives beside the prefix under a name of this run and is undone once the test
# wrapper (the parent of the SETUP script) has ended; mounts of runs that ended without
# undoing them are removed first. Mounting needs root.
tmpfs_drive() {
    local letter=$1 size=$2 run=$PPID
    local stale
    for stale in "$WINEPREFIX".tmpfs.*; do
        [ -e "$stale" ] || continue
        local owner=${stale#"$WINEPREFIX".tmpfs.}
        owner=${owner%%.*}
        if kill -0 "$owner" 2>/dev/null; then continue; fi
        # (the watcher of that run may be removing it at the same moment)
        while mountpoint -q "$stale"; do umount "$stale" 2>/dev/null || break; done
        mountpoint -q "$stale" || rmdir "$stale" 2>/dev/null || true
    done
    local mnt=$WINEPREFIX.tmpfs.$run.$letter
    mkdir -p "$mnt"
    mountpoint -q "$mnt" || mount -t tmpfs -o "size=$size" tmpfs "$mnt"
    ln -sfn "$mnt" "$WINEPREFIX/dosdevices/$letter:"
    # Undo the mount once the wrapper has ended (its wineserver may need a moment to let go).
    setsid bash -c 'while kill -0 "$0" 2>/dev/null; do sleep 1; done
                    for i in $(seq 30); do mountpoint -q "$1" || break; umount "$1" || sleep 1; done
                    mountpoint -q "$1" || rmdir "$1"' "$run" "$mnt" </dev/null >/dev/null 2>&1 &
}
