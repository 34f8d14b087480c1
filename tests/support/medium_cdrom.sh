# SETUP script: the medium folder $GI_MEDIUM_DIR is in CD-ROM drive $GI_MEDIUM_DRIVE (default
# d:), read-only as a real CD, until the test wrapper that runs this script has ended.
set -e
exec bash "$(dirname "$0")/../../scripts/medium-cdrom.sh" insert "${GI_MEDIUM_DIR:?GI_MEDIUM_DIR not set}" \
  "${GI_MEDIUM_DRIVE:-d}" --until-exit "$PPID"
