#!/usr/bin/env bash
# SETUP script: drive $GI_CDROM_DRIVE (default r:) is a CD-ROM drive, backed by a writable
# folder of the prefix, so that fixtures can be put on it and only its type refuses writes.
set -e
. "$(dirname "$0")/../../cmake/wine-prefix.sh"   # gi_wine_settings_view
drive=${GI_CDROM_DRIVE:-r:}
mkdir -p "$WINEPREFIX/cdrom"
ln -sfn "$WINEPREFIX/cdrom" "$WINEPREFIX/dosdevices/$drive"
wine reg add 'HKLM\Software\Wine\Drives' /v "$drive" /d cdrom /f $(gi_wine_settings_view) >/dev/null 2>&1
# The mount manager reads drive types only when a session starts.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
