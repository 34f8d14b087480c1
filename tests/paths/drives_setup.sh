# D: is a CD-ROM drive and N: a network drive, each backed by a folder of the prefix.
set -e
mkdir -p "$WINEPREFIX/cdrom" "$WINEPREFIX/network"
echo "on the disc" > "$WINEPREFIX/cdrom/readme.txt"
ln -sfn "$WINEPREFIX/cdrom" "$WINEPREFIX/dosdevices/d:"
ln -sfn "$WINEPREFIX/network" "$WINEPREFIX/dosdevices/n:"
wine reg add 'HKLM\Software\Wine\Drives' /v d: /d cdrom /f >/dev/null 2>&1
wine reg add 'HKLM\Software\Wine\Drives' /v n: /d network /f >/dev/null 2>&1
# The mount manager reads the drive types only when a session starts.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
