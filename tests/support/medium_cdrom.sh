# SETUP script: the medium folder $GI_MEDIUM_DIR is in CD-ROM drive $GI_MEDIUM_DRIVE (default
# d:), read-only as a real CD, until the test wrapper that runs this script has ended. Further
# media go into drives E: to H:, each named by GI_MEDIUM_DIR_E ... GI_MEDIUM_DIR_H. A SETUP
# script that runs this one names its own wrapper in GI_MEDIUM_WRAPPER.
set -e
cdrom="$(dirname "$0")/../../scripts/medium-cdrom.sh"
wrapper=${GI_MEDIUM_WRAPPER:-$PPID}
bash "$cdrom" insert "${GI_MEDIUM_DIR:?GI_MEDIUM_DIR not set}" "${GI_MEDIUM_DRIVE:-d}" --until-exit "$wrapper"
for letter in E F G H; do
  medium_var=GI_MEDIUM_DIR_$letter
  if [ -n "${!medium_var:-}" ]; then
    bash "$cdrom" insert "${!medium_var}" "$letter" --until-exit "$wrapper"
  fi
done
