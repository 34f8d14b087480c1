#!/usr/bin/env bash
# Assembles a game folder for the benchmark's whole-program phases from the demo game folder:
# the demo's tables and pictures, its program and help file (the files the table names), and
# one of the benchmark's trees as the rest of data/:
#   make_bench_game.sh GAME_DIR DEMO_GAME_DIR small|large
# small: 2,000 files of 1 to 8 KiB in 40 folders (sizes from a fixed sequence, the same every
# time); large: 4 files of 32 MiB.
set -euo pipefail
game=$1; demo=$2; shape=$3

rm -rf "$game"
mkdir -p "$game/data"
cp "$demo/strings.txt" "$demo/uninst_e.txt" "$demo/harbor.bmp" "$demo/register.bmp" "$game/"
cp "$demo/data/Starfall.exe" "$demo/data/Starfall.txt" "$game/data/"
case $shape in
  small)
    seed=20261220
    for folder in $(seq 0 39); do
      dir=$(printf '%s/data/folder%02d' "$game" "$folder")
      mkdir -p "$dir"
      for n in $(seq $((folder * 50)) $((folder * 50 + 49))); do
        seed=$(( (seed * 1103515245 + 12345) % 2147483648 ))
        size=$(( 1024 + (seed / 65536) % 7169 ))
        head -c "$size" /dev/zero | tr '\0' 'a' >"$(printf '%s/file%04d.dat' "$dir" "$n")"
      done
    done ;;
  large)
    for n in 0 1 2 3; do
      head -c $((32 << 20)) /dev/zero | tr '\0' 'b' >"$(printf '%s/data/file%04d.dat' "$game" "$n")"
    done ;;
  *) echo "make_bench_game.sh: unknown tree $shape" >&2; exit 2 ;;
esac
