#!/usr/bin/env bash
# Drive E: is a CD-ROM drive backed by a writable folder of the prefix.
set -e
mkdir -p "$WINEPREFIX/cdrom"
ln -sfn "$WINEPREFIX/cdrom" "$WINEPREFIX/dosdevices/e:"
wine reg add 'HKLM\Software\Wine\Drives' /v e: /d cdrom /f >/dev/null 2>&1
# The mount manager reads drive types only when a session starts.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
