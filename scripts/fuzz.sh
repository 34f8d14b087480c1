#!/usr/bin/env bash
# Fuzzes the string table reader and the install log reader (with the uninstall engine behind
# it) for longer than the test suite does:
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [WORKERS]      (default 600 s, 1 worker)
# Builds first (as scripts/build.sh does). Each target keeps its corpus in build/fuzz/corpus-*
# from run to run; a finding stops with exit 1 and leaves its input in build/fuzz/findings-*.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${GI_BUILD:-$here/build}
seconds=${1:-600}
workers=${2:-1}
bash "$here/scripts/build.sh"
extra=()
[ "$workers" -gt 1 ] && extra=(-fork="$workers")
status=0
for target in string_table install_log medium_texts; do
  bash "$here/tests/fuzz/run_fuzz.sh" "$build/fuzz" "$build/native/strtable" "$target" "$seconds" \
    "$build/fuzz/corpus-$target" "${extra[@]}" || status=1
done
exit $status
