#!/usr/bin/env bash
# `medium try` on a new game folder's medium, as a packager tries theirs: the skeleton that
# `medium new` writes is made into a medium and walked under Xvfb on both Windows settings;
# each walk must install the game from the CD-ROM drive, photograph its pages, remove it
# with nothing left, and keep the prefix, whose path it prints.
#   try_test.sh MEDIUM_TOOL PROGRAMS_DIR WORK_DIR
set -uo pipefail
tool=$1 programs=$2 work=$3
failed=0
fail() { echo "FAILED: $*"; failed=1; }

rm -rf "$work"
mkdir -p "$work"
"$tool" new "$work/game" --name "Glimmerdeep Mines" --maker "Owl Lantern Works" >/dev/null || { echo "FAILED: medium new"; exit 1; }
"$tool" build "$work/medium" --from "$work/game" --programs "$programs" --strict >/dev/null ||
  { echo "FAILED: the new game folder does not make a medium"; exit 1; }

for setting in nt40 win98; do
  shots=$work/shots-$setting
  log=$work/try-$setting.log
  GI_TRY_RUN=medium-try-$setting GI_TRY_SHOTS=$shots "$tool" try "$work/medium" --setting "$setting" --auto >"$log" 2>&1
  code=$?
  [ "$code" = 0 ] || fail "$setting: medium try exited $code"
  grep -q '^DEMO OK: the game was installed from the CD-ROM drive and removed again;' "$log" ||
    fail "$setting: the walk did not end well"
  grep -q "Preparing a private $([ $setting = nt40 ] && echo 'Windows NT 4.0' || echo 'Windows 98') system" "$log" ||
    fail "$setting: not the Windows version asked for"
  grep -q 'the destination C:\\Program Files\\Owl Lantern Works\\Glimmerdeep Mines is gone' "$log" ||
    fail "$setting: the removal did not clear the destination"
  prefix=$(sed -n 's/.*the Wine prefix stays for a look: //p' "$log" | tail -1)
  [ -n "$prefix" ] && [ -d "$prefix/drive_c" ] || fail "$setting: the prefix is not kept ($prefix)"
  for page in welcome-screen welcome destination finish remove-confirm removed; do
    ls "$shots"/*-"$page".png >/dev/null 2>&1 || fail "$setting: no screenshot of $page"
  done
  [ "$failed" = 0 ] || { cat "$log"; exit 1; }
  echo "$setting: $(ls "$shots" | wc -l) screenshots; prefix kept at $prefix"
  rm -rf "$prefix" "$prefix.state"
done
exit 0
