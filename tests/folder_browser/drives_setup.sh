# Drives of the folder browser tests:
#   S: a fixed drive with exactly 3 MB free, H: one with 5 GB, A: a floppy drive holding a 1 MB disk,
#   B: a floppy drive without a disk, R: a CD-ROM drive; C: carries the label SYSTEM.
set -e
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/tmpfs_drive.sh"
tmpfs_drive s 3m
tmpfs_drive a 1m
tmpfs_drive h 5g
ln -sfn "$WINEPREFIX/no-disk" "$WINEPREFIX/dosdevices/b:"
echo SYSTEM > "$WINEPREFIX/drive_c/.windows-label"
wine reg add 'HKLM\Software\Wine\Drives' /v a: /d floppy /f >/dev/null 2>&1
wine reg add 'HKLM\Software\Wine\Drives' /v b: /d floppy /f >/dev/null 2>&1
GI_CDROM_DRIVE=r: bash "$here/../support/cdrom_drive.sh"
