#!/usr/bin/env bash
# The demo medium's job: make the medium of the demo game Starfall Harbor, and its CD image,
# with the packager's medium tool from the game folder the build assembled (build/demo/game)
# and the build's programs, check it, and show what it holds, as a game maker would before
# shipping a medium.
set -euo pipefail
build=${1:?usage: run-demo.sh BUILD_DIR}
demo=$build/demo
medium=$demo/medium
tool=$build/native/medium
strtable=$build/native/strtable

echo "== Making the demo medium $medium from $demo/game"
"$tool" build "$medium" --from "$demo/game" --programs "$demo/programs" --iso "$demo/starfall.iso"
echo "== Checking it as a finished medium"
"$tool" check "$medium"
echo "== What it holds (bytes, path)"
(cd "$medium" && find . -mindepth 1 \( -type d -printf '    folder  %P/\n' \) -o -printf '%10s  %P\n' | sort -k2)
echo "== Its string tables"
echo "setup strings: $("$strtable" list "$medium/strings.dat" | wc -l) entries"
echo "remover strings: $("$strtable" list "$medium/uninst_e.dat" | wc -l) entries"
"$strtable" list "$medium/strings.dat" | grep -E '^(szAppName|szCompanyName|szProgramFolder|szProgramExecutable|szHelpFile)'$'\t'
