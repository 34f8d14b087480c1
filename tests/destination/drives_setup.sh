# Drives of the destination page tests:
#   T: a fixed drive with exactly 4 MB free, U: one with 512 KB (a small temporary folder),
#   G: one with 5 GB (beyond 32 bits, and beyond the 2 GB that 9x cluster counts report),
#   R: a CD-ROM drive; the network share \\server\share is T: too.
set -e
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/tmpfs_drive.sh"
tmpfs_drive t 4m
tmpfs_drive u 512k
tmpfs_drive g 5g
# \\server\share is the same tmpfs as T:.
mkdir -p "$WINEPREFIX/dosdevices/unc/server"
ln -sfn "$WINEPREFIX/dosdevices/t:" "$WINEPREFIX/dosdevices/unc/server/share"
GI_CDROM_DRIVE=r: bash "$here/../support/cdrom_drive.sh"
