#!/usr/bin/env bash
# SETUP script of the copy tests: drive T: is a 1 MiB tmpfs (a disk that runs full during the
# copy), drive R: a CD-ROM drive (a destination where no install log can be created).
set -eu
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Sourced, so that the tiny drive's clean-up waits for the run's wrapper ($PPID), not for
# this script.
. "$here/../copy/tiny_drive.sh"
GI_CDROM_DRIVE=r: bash "$here/../support/cdrom_drive.sh"
