#!/usr/bin/env bash
# The demo medium's job: put setup.exe beside the packed string tables in build/demo/medium and
# check both tables with the packager tool, as a game maker would before shipping a medium.
set -euo pipefail
build=${1:?usage: run-demo.sh BUILD_DIR}
medium=$build/demo/medium
strtable=$build/native/strtable
cp "$build/setup/setup.exe" "$medium/setup.exe"
cp "$build/getinfo/GETINFO.dll" "$build/dxver/dxver.dll" "$medium/"
echo "Demo medium in $medium:"
ls -l "$medium"
"$strtable" check --setup "$medium/strings.dat"
"$strtable" check --remover "$medium/uninst_e.dat"
echo "setup strings: $("$strtable" list "$medium/strings.dat" | wc -l) entries, all present"
echo "remover strings: $("$strtable" list "$medium/uninst_e.dat" | wc -l) entries, none missing or blank"
"$strtable" list "$medium/strings.dat" | grep -E '^(szAppName|szCompanyName|szProgramFolder)'$'\t'
