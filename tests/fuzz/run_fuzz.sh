#!/usr/bin/env bash
# Runs one fuzz target for a while over its seeds and a corpus folder:
#   run_fuzz.sh FUZZ_BUILD_DIR STRTABLE TARGET SECONDS CORPUS_DIR [LIBFUZZER_ARGS...]
# TARGET is string_table, install_log or medium_texts. Seeds: tests/fuzz/seeds/TARGET and, for the string
# table, the demo tables as text and packed with STRTABLE. New inputs go to CORPUS_DIR, kept
# from run to run (scripts/fuzz.sh), or to a fresh folder when it is "-" (the test suite). A
# finding stops the run with exit 1; its input is left in FUZZ_BUILD_DIR/findings-TARGET/, to
# be kept as a seed once the fault is fixed.
set -u
bin_dir=$(realpath "$1"); strtable=$2; target=$3; seconds=$4; corpus=$5
shift 5
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
binary=$bin_dir/fuzz_$target
[ -x "$binary" ] || { echo "run_fuzz.sh: no $binary (is the fuzz build done?)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ "$corpus" = - ] && corpus=$work/corpus
mkdir -p "$corpus"
corpus=$(realpath "$corpus")
findings=$bin_dir/findings-$target
mkdir -p "$findings"

seeds=("$here/seeds/$target")
if [ "$target" = string_table ] || [ "$target" = medium_texts ]; then
  mkdir -p "$work/demo"
  for table in "$source_root"/demo/*.txt; do
    name=$(basename "$table" .txt)
    cp "$table" "$work/demo/$name.txt"
    "$strtable" pack "$table" "$work/demo/$name.dat" || exit 1
  done
  seeds+=("$work/demo")
fi

export GI_FUZZ_WORK=$work/files TMPDIR=$work
"$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 \
  -artifact_prefix="$findings/" "$@" "$corpus" "${seeds[@]}" >"$work/fuzz.log" 2>&1
rc=$?
# The last status line: "#RUNS ... cov: ... exec/s: ..." (in fork mode, of all workers together).
status_line=$(grep -a -E '^#[0-9]+' "$work/fuzz.log" | tail -1)
if [ "$rc" != 0 ]; then
  grep -a -v -E '^#[0-9]+|^INFO:|^\s*$' "$work/fuzz.log" | head -60
  echo "fuzz_$target: a finding (exit $rc); its input is in $findings"
  echo "0 passed, 1 failed"
  exit 1
fi
rmdir "$findings" 2>/dev/null
echo "fuzz_$target: $seconds s, no finding; $(ls "$corpus" | wc -l) inputs in the corpus"
echo "  ${status_line:-no status line}"
echo "1 passed, 0 failed"
