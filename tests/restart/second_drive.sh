#!/usr/bin/env bash
# Drive R: is a plain folder inside the prefix, so that a target can lie on another drive than
# the temporary folder. It goes away with the prefix.
set -eu
mkdir -p "$WINEPREFIX/drive_r"
ln -sfn ../drive_r "$WINEPREFIX/dosdevices/r:"
