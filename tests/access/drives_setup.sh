# Drives of the access tests, each backed by a folder outside the C: drive:
#   R: write-protected (a read-only bind mount; root ignores permission bits, a mount does not)
#   N: a network drive, E: a CD-ROM drive.
# Also a folder on C: deep enough that one of its entries' full paths exceeds 259 bytes.
set -e
src=$WINEPREFIX.rosrc
ro=$WINEPREFIX.ro
# A mount left by an earlier run of this test goes first; the mount points stay outside the
# prefix, which the test wrapper removes and re-creates.
while mountpoint -q "$ro"; do umount "$ro"; done
rm -rf "$src"
mkdir -p "$src/existing" "$ro"
echo "protected" > "$src/existing/file.txt"
mount --bind "$src" "$ro"
mount -o remount,bind,ro "$ro"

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
