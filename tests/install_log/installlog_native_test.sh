#!/usr/bin/env bash
# The Linux build of the log tool: exact dump of the crafted log, a plain (type 1) log, a file
# that is not a log, and usage errors.
#   installlog_native_test.sh INSTALLLOG FIXTURE_DIR
set -u
tool=$1; fixtures=$2
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

expect_rc() {   # expected-rc description command...
  local want=$1 what=$2; shift 2
  "$@" >"$work/out" 2>"$work/err"; local rc=$?
  [ "$rc" = "$want" ] || fail "$what: exit $rc, expected $want"
}

expect_rc 0 "crafted log" "$tool" dump "$fixtures/crafted.log"
diff -u "$fixtures/crafted.dump" "$work/out" || fail "crafted log: dump differs"

# Type 1: read as plain text; the signature's letter case does not matter.
printf 'VEXO PLIMTANK\r\n01bda4e7c5d96000:DELETE::"C:\\\\Games\\\\A.txt"\n\n01bda4e7c5d96000:Dependency::"X"' >"$work/plain.log"
expect_rc 0 "plain log" "$tool" dump "$work/plain.log"
printf 'type 1\n1\t229\t1998-07-01T12:00:00Z\t01bda4e7c5d96000:delete::"c:\\\\games\\\\a.txt"\n4\t117\t1998-07-01T12:00:00Z\t01bda4e7c5d96000:dependency::"x"\n' >"$work/plain.want"
diff -u "$work/plain.want" "$work/out" || fail "plain log: dump differs"

# Only the 13-byte signature: a valid log without records.
printf 'vexouninstall' >"$work/empty.log"
expect_rc 0 "signature only" "$tool" dump "$work/empty.log"
[ "$(cat "$work/out")" = "type 2" ] || fail "signature only: got '$(cat "$work/out")'"

# Not a log: a wrong 13th byte, a short file, an empty file.
for bytes in 'vexouninstalX more' 'vexouninsta' ''; do
  printf '%s' "$bytes" >"$work/not.log"
  expect_rc 1 "not a log '$bytes'" "$tool" dump "$work/not.log"
  [ "$(cat "$work/out")" = "type 0" ] || fail "not a log '$bytes': got '$(cat "$work/out")'"
done
expect_rc 1 "missing file" "$tool" dump "$work/missing.log"

expect_rc 2 "no arguments" "$tool"
expect_rc 2 "no log" "$tool" dump
expect_rc 2 "unknown command" "$tool" list "$fixtures/crafted.log"
expect_rc 2 "extra argument" "$tool" dump "$fixtures/crafted.log" more

exit $failed
