# Drives of the access tests, each backed by a folder outside the C: drive:
#   R: write-protected (a read-only bind mount; root ignores permission bits, a mount does not)
#   N: a network drive, E: a CD-ROM drive.
# Also a folder on C: deep enough that one of its entries' full paths exceeds 259 bytes.
set -e
# The read-only mount lives beside the prefix (the test wrapper removes and re-creates the
# prefix itself), under a name of this run, and is undone when the wrapper that runs this
# script ends. Mounts whose run has ended without undoing them are removed first.
for stale in "$WINEPREFIX".ro "$WINEPREFIX".ro.*; do
    [ -e "$stale" ] || continue
    run=${stale#"$WINEPREFIX".ro}
    if [ -n "$run" ] && kill -0 "${run#.}" 2>/dev/null; then continue; fi
    while mountpoint -q "$stale"; do umount "$stale"; done
    rm -rf "$stale" "$WINEPREFIX.rosrc$run"
done
src=$WINEPREFIX.rosrc.$PPID
ro=$WINEPREFIX.ro.$PPID
rm -rf "$src"
mkdir -p "$src/existing" "$ro"
echo "protected" > "$src/existing/file.txt"
mount --bind "$src" "$ro"
mount -o remount,bind,ro "$ro"
# Undo the mount once the wrapper has ended (its wineserver may need a moment to let go).
setsid bash -c 'while kill -0 "$0" 2>/dev/null; do sleep 1; done
                for i in $(seq 30); do mountpoint -q "$1" || break; umount "$1" || sleep 1; done
                mountpoint -q "$1" || rm -rf "$1" "$2"' "$PPID" "$ro" "$src" </dev/null >/dev/null 2>&1 &

mkdir -p "$WINEPREFIX/network/share" "$WINEPREFIX/cdrom/disc"
echo "on the disc" > "$WINEPREFIX/cdrom/disc/readme.txt"
ln -sfn "$ro" "$WINEPREFIX/dosdevices/r:"
ln -sfn "$WINEPREFIX/network" "$WINEPREFIX/dosdevices/n:"
ln -sfn "$WINEPREFIX/cdrom" "$WINEPREFIX/dosdevices/e:"

# C:\gilong\<4 x 50 chars>\<26 chars> is 240 bytes; its entry adds 1 + 30.
deep=$WINEPREFIX/drive_c/gilong
for i in 1 2 3 4; do deep=$deep/$(printf 'd%049d' $i); done
deep=$deep/$(printf 'e%025d' 0)
mkdir -p "$deep"
echo "beyond" > "$deep/$(printf 'f%025d' 0).txt"

wine reg add 'HKLM\Software\Wine\Drives' /v n: /d network /f >/dev/null 2>&1
wine reg add 'HKLM\Software\Wine\Drives' /v e: /d cdrom /f >/dev/null 2>&1
# The mount manager reads the drive types only when a session starts.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
