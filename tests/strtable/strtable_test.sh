#!/usr/bin/env bash
# Tests of the strtable packer tool, natively or as the Win32 program under Wine:
#   strtable_test.sh native|wine TOOL WORKDIR DEMO_SOURCE_DIR
set -u
mode=$1; tool=$2; work=$3; demo=$4

rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1

if [ "$mode" = wine ]; then
  . "$(dirname "$0")/../../cmake/wine-prefix.sh"
  gi_prefix nt40 strtable_win32
  wineserver -p >/dev/null 2>&1
  trap 'wineserver -k >/dev/null 2>&1' EXIT
  run() { wine "$tool" "$@"; }
else
  run() { "$tool" "$@"; }
fi

passed=0
failed=0
ok() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAIL: $*"; }

# expect NAME EXIT_CODE EXPECTED_STDOUT_FILE EXPECTED_STDERR_LINE(or "") -- ARGS...
# Runs the tool; stdout must equal the file byte for byte, stderr must hold the line.
expect() {
  local name=$1 code=$2 out=$3 errline=$4
  shift 5
  run "$@" >got.out 2>got.err
  local rc=$?
  [ "$rc" = "$code" ] || { fail "$name: exit $rc, expected $code"; return; }
  cmp -s got.out "$out" || { fail "$name: stdout differs"; diff <(od -c "$out") <(od -c got.out) | head -20; return; }
  if [ -n "$errline" ] && ! tr -d '\r' <got.err | grep -Fxq -- "$errline"; then
    fail "$name: stderr lacks: $errline"; cat got.err; return
  fi
  ok
}

: >empty.out

# --- pack and unpack: byte-exact, no line-end conversion -------------------------------
{ for i in $(seq 0 255); do printf "\\$(printf %03o "$i")"; done
  printf 'lone CR\rlone LF\nCRLF\r\n\0\0 NUL bytes\n'
  head -c 1000 /dev/zero | tr '\0' 'x'; printf '\r\n'; } >raw.bin
expect "pack" 0 empty.out "" -- pack raw.bin raw.dat
expect "unpack" 0 empty.out "" -- unpack raw.dat back.bin
if cmp -s raw.bin back.bin; then ok; else fail "round trip changed the bytes"; fi
size=$(stat -c %s raw.bin)
differing=$(cmp -l raw.bin raw.dat | wc -l)
if [ "$differing" = "$size" ]; then ok; else fail "pack left $((size - differing)) of $size bytes unchanged"; fi
: >empty.bin
expect "pack empty" 0 empty.out "" -- pack empty.bin empty.dat
if [ -f empty.dat ] && [ ! -s empty.dat ]; then ok; else fail "empty file did not pack to an empty file"; fi

# The table is fixed: every packed file ever shipped depends on these 400 bytes, repeating.
head -c 800 /dev/zero >zeros.bin
run pack zeros.bin zeros.dat
if [ "$(head -c 400 zeros.dat | sha256sum | cut -c1-64)" = bb75f25c1a49273557872ff20145b366ba74c872ec08e0f26c9629b7f74871f6 ] &&
   cmp -s <(head -c 400 zeros.dat) <(tail -c 400 zeros.dat); then ok; else fail "the scramble table changed"; fi

# --- list: entries in file order as the reader sees them, escaped -----------------------
printf '//c\r\n##szA remark\r\nline1\r\nline2\r\n##szB\r\n##szC\r\n\tx\\y\xe9\x01\x7f~\r\n//end\r\nignored\r\n##szA\r\ndup\r\n##   szD\r\nlast\r\n' >crafted.txt
run pack crafted.txt crafted.dat
printf 'szA\tline1\\r\\nline2\nszB\t\\tx\\\\y\\xE9\\x01\\x7F~\nszC\t\\tx\\\\y\\xE9\\x01\\x7F~\nszA\tdup\nszD\tlast\\r\\n\n' >crafted.out
expect "list crafted" 0 crafted.out "strtable: entry szA repeats an earlier name; lookups find the first one" -- list crafted.dat

# A name line without a letter takes the next line's name: two entries named abc, one value.
printf '##\r\n##abc\r\nfirst\r\n' >twice.txt
run pack twice.txt twice.dat
printf 'abc\tfirst\\r\\n\nabc\tfirst\\r\\n\n' >twice.out
expect "list a name taken from the next line" 0 twice.out "strtable: entry abc repeats an earlier name; lookups find the first one" -- list twice.dat

run pack "$demo/strings.txt" strings.dat
run pack "$demo/uninst_e.txt" uninst_e.dat
run list strings.dat >strings.list
if [ "$(wc -l <strings.list)" = 73 ] && grep -Fxq $'szDest2\tStarfall Harbor needs %d.%d MB of free disk space. To install it in another folder, choose Choose Folder.' strings.list
then ok; else fail "demo strings.dat does not list its 73 entries"; fi

# --- reader errors: the reader's own text on stderr, exit 1 ------------------------------
printf '// no names\r\n' >nonames.txt; run pack nonames.txt nonames.dat
printf '##szA' >notext.txt; run pack notext.txt notext.dat
printf '##\r\n123\r\n' >noletter.txt; run pack noletter.txt noletter.dat
expect "list no names" 1 empty.out "Error: strings file has no string names." -- list nonames.dat
expect "list no text" 1 empty.out "Error reading string data for the string by the name of szA." -- list notext.dat
expect "list no letter" 1 empty.out "Error: unspecified name in strings file." -- list noletter.dat
expect "list missing file" 1 empty.out "File not found" -- list absent.dat

# --- check ---------------------------------------------------------------------------------
expect "check demo setup" 0 empty.out "" -- check --setup strings.dat
expect "check demo remover" 0 empty.out "" -- check --remover uninst_e.dat

sed -e '/^##szEreg\r$/,+1d' -e '/^##szContest\r$/,+1d' -e '/^##szExitSetup\r$/,+1d' "$demo/strings.txt" >lacking.txt
run pack lacking.txt lacking.dat
printf 'szExitSetup\nszEreg\nszContest\n' >lacking.out
expect "check setup lacking" 1 lacking.out "" -- check --setup lacking.dat

sed -e '/^##szUsage\r$/,+1d' -e '/^##szSkip\r$/{n;s/.*/  \r/}' "$demo/uninst_e.txt" >blank.txt
run pack blank.txt blank.dat
printf 'szUsage\nszSkip\n' >blank.out
expect "check remover missing and blank" 0 blank.out "" -- check --remover blank.dat
# Every remover name missing: listed, but the remover would still load the file.
printf 'szDeleteQ\nszWarning\nszDeleted\nszDeleting\nszUninstallTitle\nszFilesInUse\nszFilesInUseOptions\nszUsage\nszSkip\nszSkipText\nszCancelText\nszUninstallText\nszInvalidLogfile\nszRemaining\nszRemaining2\n' >setup_as_remover.out
expect "check remover on setup's table" 0 setup_as_remover.out "" -- check --remover strings.dat

expect "check setup reader error" 1 empty.out "Error: strings file has no string names." -- check --setup nonames.dat
expect "check remover reader error" 1 empty.out "File not found" -- check --remover absent.dat

# --- usage errors ----------------------------------------------------------------------------
expect "no command" 2 empty.out "" --
expect "unknown command" 2 empty.out "" -- frob a b
expect "pack with one file" 2 empty.out "" -- pack raw.bin
expect "list with two files" 2 empty.out "" -- list a b
expect "check without a program" 2 empty.out "" -- check strings.dat
expect "check with an unknown program" 2 empty.out "" -- check --uninstall strings.dat

echo "$passed passed, $failed failed"
if [ "$failed" = 0 ]; then
  [ "$mode" = wine ] && { wineserver -k >/dev/null 2>&1; trap - EXIT; }
  cd / && rm -rf "$work"
  exit 0
fi
exit 1
