#!/usr/bin/env bash
# scripts/medium-cdrom.sh as the demo job uses it: insert puts a medium in drive D: of a
# private prefix, read-only; eject (or the end of the process named with --until-exit)
# undoes all of it and leaves the medium as it was.
#   cdrom_helper_test.sh HELPER WORKDIR
set -u
helper=$1; work=$2
. "$(dirname "$0")/../../cmake/wine-prefix.sh"
gi_prefix nt40 medium_cdrom_helper
rm -rf "$work"
mkdir -p "$work/medium/data"
printf 'hello from the CD\r\n' >"$work/medium/hello.txt"
printf 'deep\r\n' >"$work/medium/data/deep.txt"
point=$WINEPREFIX.cdrom-d

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $what"; fi
}
on_cd() { wine cmd /c "$@" 2>/dev/null | tr -d '\r'; }

bash "$helper" insert "$work/medium"
check "the mount is there" mountpoint -q "$point"
check "the mount is read-only" bash -c "! touch '$point/x' 2>/dev/null"
check "drive D: links to it" test "$(readlink "$WINEPREFIX/dosdevices/d:")" = "$point"
check "a file is read from D:" test "$(on_cd type 'D:\hello.txt')" = "hello from the CD"
on_cd "echo made> D:\\made.txt" >/dev/null
check "nothing is written to D:" test ! -e "$work/medium/made.txt"
check "the type is cdrom" grep -q '"d:"="cdrom"' "$WINEPREFIX/system.reg"

bash "$helper" eject
check "eject undoes the mount" bash -c "! mountpoint -q '$point' && test ! -e '$point'"
check "eject removes the drive" test ! -e "$WINEPREFIX/dosdevices/d:"
check "eject removes the drive type" bash -c "! grep -q '\"d:\"=\"cdrom\"' '$WINEPREFIX/system.reg'"
check "the medium is as it was" test "$(cat "$work/medium/data/deep.txt")" = $'deep\r'

# Inserted for as long as a process lives, as the tests' SETUP scripts do.
sleep 300 &
holder=$!
bash "$helper" insert "$work/medium" e --until-exit "$holder"
check "E: is mounted while the process lives" mountpoint -q "$WINEPREFIX.cdrom-e"
kill "$holder"
for i in $(seq 20); do mountpoint -q "$WINEPREFIX.cdrom-e" || break; sleep 0.5; done
check "the mount goes with the process" bash -c "! mountpoint -q '$WINEPREFIX.cdrom-e'"

check "a wrong drive letter is refused" bash -c "! bash '$helper' insert '$work/medium' 12 2>/dev/null"
check "a missing medium is refused" bash -c "! bash '$helper' insert '$work/none' 2>/dev/null"

wineserver -k >/dev/null 2>&1
echo "$passed passed, $failed failed"
if [ "$failed" = 0 ]; then
  rm -rf "$WINEPREFIX" "$work"
  exit 0
fi
exit 1
