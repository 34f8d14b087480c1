#!/usr/bin/env bash
# SETUP script: drive Q: stands for the folder "qdrive" of the prefix (outside drive C:), which
# a test moves aside to take the drive away while the session runs.
set -e
mkdir -p "$WINEPREFIX/qdrive"
ln -sfn "$WINEPREFIX/qdrive" "$WINEPREFIX/dosdevices/q:"
