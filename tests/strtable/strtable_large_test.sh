#!/usr/bin/env bash
# strtable list on large tables, natively or as the Win32 program under Wine:
#   strtable_large_test.sh native|wine TOOL WORKDIR
# 400,000 names, and 50,000 entries of one name: every entry listed with its value. A listing
# linear in the table's size does this in seconds; one quadratic in the entries (as strtable
# list once was: 36 s for 100,000 names, 5 s for 5,000 repeats) would need many minutes, far
# beyond the suite's usual limit for one program, so such a listing fails here.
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
awk 'BEGIN { for (i = 0; i < 400000; i++) printf "##szName%d\r\nvalue %d\r\n", i, i }' >names.txt
awk 'BEGIN { for (i = 0; i < 400000; i++) printf "szName%d\tvalue %d%s\n", i, i, (i == 399999 ? "\\r\\n" : "") }' >names.out
run pack names.txt names.dat
run list names.dat >got.out 2>got.err
check "400,000 names" names.out

awk 'BEGIN { for (i = 0; i < 50000; i++) printf "##szSame\r\nvalue %d\r\n", i }' >same.txt
awk 'BEGIN { for (i = 0; i < 50000; i++) printf "szSame\tvalue %d%s\n", i, (i == 49999 ? "\\r\\n" : "") }' >same.out
run pack same.txt same.dat
run list same.dat >got.out 2>got.err
check "50,000 entries of one name" same.out
if [ "$(tr -d '\r' <got.err | grep -cFx 'strtable: entry szSame repeats an earlier name; lookups find the first one')" = 49999 ]
then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: the 49,999 repeats are not all reported"; fi

echo "$passed passed, $failed failed"
if [ "$failed" = 0 ]; then
  [ "$mode" = wine ] && { wineserver -k >/dev/null 2>&1; trap - EXIT; }
  cd / && rm -rf "$work"
  exit 0
fi
exit 1
