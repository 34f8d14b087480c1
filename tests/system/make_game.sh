#!/usr/bin/env bash
# Assembles the game folder of a second game for the whole-system tests, as its maker holds
# it, from the demo game folder the build assembled:
#   make_game.sh GAME_DIR DEMO_GAME_DIR SOURCE_DIR CODE_PAGE
# SOURCE_DIR holds strings.txt and optionally uninst_e.txt, in UTF-8: entries that replace
# those of the demo's tables (every entry named must be one of them); and data.txt, one line
# per file of data/: its path below data/, a tab, and what it holds: "program" (the demo's
# game program), "help" (the demo's help file), a number of bytes, or COUNTxBYTES for COUNT
# files of that size whose path holds {n} for their number (001, 002, ...). The tables are
# written in the code page of the game's target systems (CODE_PAGE: 1252, 932, ...).
set -euo pipefail
game=$1; demo=$2; source=$3; codepage=$4

# The base table with the entries of the override file replaced, lines ended with CR LF.
merged_table() {
  awk '
    { sub(/\r$/, "") }
    FNR == NR {
      if ($0 ~ /^##/) { name = $0; given[name] = 1; value[name] = ""; next }
      if ($0 ~ /^\/\//) { name = ""; next }
      if (name != "") value[name] = value[name] $0 "\r\n"
      next
    }
    /^##/ {
      skipping = 0
      if ($0 in given) { printf "%s\r\n%s", $0, value[$0]; used[$0] = 1; skipping = 1; next }
    }
    /^\/\// { skipping = 0 }
    !skipping { printf "%s\r\n", $0 }
    END {
      for (n in given) if (!(n in used)) { print "make_game.sh: the demo table has no entry " n > "/dev/stderr"; failed = 1 }
      exit failed
    }' "$1" "$2"
}

rm -rf "$game"
mkdir -p "$game/data"
merged_table "$source/strings.txt" "$demo/strings.txt" | iconv -f UTF-8 -t "CP$codepage" >"$game/strings.txt"
if [ -f "$source/uninst_e.txt" ]; then
  merged_table "$source/uninst_e.txt" "$demo/uninst_e.txt" | iconv -f UTF-8 -t "CP$codepage" >"$game/uninst_e.txt"
else
  cp "$demo/uninst_e.txt" "$game/uninst_e.txt"
fi
cp "$demo/harbor.bmp" "$demo/register.bmp" "$game/"
while IFS=$'\t' read -r path content; do
  [ -n "$path" ] || continue
  target=$game/data/$path
  mkdir -p "$(dirname "$target")"
  case $content in
    program) cp "$demo/data/Starfall.exe" "$target" ;;
    help) cp "$demo/data/Starfall.txt" "$target" ;;
    *x*)
      for n in $(seq -f %03g "${content%x*}"); do
        (yes "$path $n" || true) | head -c "${content#*x}" >"${target//\{n\}/$n}"
      done ;;
    *) (yes "$path" || true) | head -c "$content" >"$target" ;;
  esac
done <"$source/data.txt"
