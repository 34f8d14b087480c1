#!/usr/bin/env bash
# strtable list on large tables, natively or as the Win32 program under Wine:
#   strtable_large_test.sh native|wine TOOL WORKDIR
# 100,000 names, and 5,000 entries of one name: every entry listed with its value. The listing
# is linear in the table's size; the test's time limit (set where it is registered) is many
# times what that takes, and far below what a listing quadratic in the entries takes.
set -u
mode=$1; tool=$2; work=$3

rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1

if [ "$mode" = wine ]; then
  . "$(dirname "$0")/../../cmake/wine-prefix.sh"
  gi_prefix nt40 strtable_large_win32
  wineserver -p >/dev/null 2>&1
  trap 'wineserver -k >/dev/null 2>&1' EXIT
  run() { wine "$tool" "$@"; }
else
  run() { "$tool" "$@"; }
fi

passed=0
failed=0
check() {   # NAME EXPECTED_FILE
  if cmp -s got.out "$2"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $1"; diff "$2" got.out | head -5; fi
}

# The last value keeps the file's final line end.
awk 'BEGIN { for (i = 0; i < 100000; i++) printf "##szName%d\r\nvalue %d\r\n", i, i }' >names.txt
awk 'BEGIN { for (i = 0; i < 100000; i++) printf "szName%d\tvalue %d%s\n", i, i, (i == 99999 ? "\\r\\n" : "") }' >names.out
run pack names.txt names.dat
run list names.dat >got.out 2>got.err
check "100,000 names" names.out

awk 'BEGIN { for (i = 0; i < 5000; i++) printf "##szSame\r\nvalue %d\r\n", i }' >same.txt
awk 'BEGIN { for (i = 0; i < 5000; i++) printf "szSame\tvalue %d%s\n", i, (i == 4999 ? "\\r\\n" : "") }' >same.out
run pack same.txt same.dat
run list same.dat >got.out 2>got.err
check "5,000 entries of one name" same.out
if [ "$(tr -d '\r' <got.err | grep -cFx 'strtable: entry szSame repeats an earlier name; lookups find the first one')" = 4999 ]
then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: the 4,999 repeats are not all reported"; fi

echo "$passed passed, $failed failed"
if [ "$failed" = 0 ]; then
  [ "$mode" = wine ] && { wineserver -k >/dev/null 2>&1; trap - EXIT; }
  cd / && rm -rf "$work"
  exit 0
fi
exit 1
