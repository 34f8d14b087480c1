#!/usr/bin/env bash
# Drive R: is a CD-ROM drive (backed by a writable folder of the prefix, so fixtures can be put on it).
set -e
mkdir -p "$WINEPREFIX/cdrom"
ln -sfn "$WINEPREFIX/cdrom" "$WINEPREFIX/dosdevices/r:"
wine reg add 'HKLM\Software\Wine\Drives' /v r: /d cdrom /f >/dev/null 2>&1
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
