#!/usr/bin/env bash
# Every shipped binary (the three programs, the two libraries beside setup, the demo's
# registration program and game, and every program and library on the media the build makes:
# the demo medium and the whole-system tests' media), disassembled
# and its imports listed: each must start on an i486 under Windows 95 as first released.
# Fails on an instruction an i486 lacks, on an import from a library outside the system's own
# (a C or C++ runtime above all), and on an imported function those systems lack.
# Usage: i486_check.sh BUILD_DIR [OBJDUMP]
set -uo pipefail
build=$1
objdump=${2:-i686-w64-mingw32-objdump}

files=()
for f in setup/setup.exe uninstall/uninstall.exe remover/remover.exe getinfo/GETINFO.dll dxver/dxver.dll \
         demo/register/register.exe demo/Starfall.exe; do
  if [ -f "$build/$f" ]; then files+=("$build/$f"); else echo "missing: $build/$f"; missing=1; fi
done
media=("$build/demo/medium" "$build"/tests/system/*/medium)
while IFS= read -r -d '' f; do files+=("$f"); done < <(
  find "${media[@]}" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0 2>/dev/null | sort -z)
[ "${missing:-0}" = 1 ] && exit 1

# Instructions of later processors: the P6's conditional moves and floating-point compares,
# the Pentium's cmpxchg8b and model-specific registers, the P6's long no-operation, MMX,
# 3DNow!, SSE and everything after them (any MMX or XMM register), fast system calls.
# cpuid and rdtsc are the processor probe's own: GETINFO.dll tests for them before it uses them.
later='^(cmov[a-z]*|fcmov[a-z]*|fcomip?|fucomip?|cmpxchg(8|16)b|rdmsr|wrmsr|rdpmc|rsm|nop[wlq]|emms|femms|fxsave|fxrstor|ldmxcsr|stmxcsr|prefetch[a-z0-9]*|[lsm]fence|clflush[a-z]*|movnti|popcnt|lzcnt|tzcnt|movbe|crc32|xgetbv|xsave[a-z]*|rdrand|rdseed|rdtscp|sysenter|sysexit|syscall|sysret|vzero[a-z]*)$'
probe='^(cpuid|rdtsc)$'

# The system libraries every Windows 95, 98 and NT 4 has, and the project's own GETINFO.dll.
libraries='^(kernel32|user32|gdi32|advapi32|shell32|comctl32|comdlg32|ole32|oleaut32|version|winmm|mpr|getinfo)\.dll$'
# Functions those systems lack (newer than Windows 95 or NT 4).
too_new='^(GetTickCount64|AddVectoredExceptionHandler|RemoveVectoredExceptionHandler|TryEnterCriticalSection|SwitchToThread|IsDebuggerPresent|InitializeCriticalSectionAndSpinCount|InterlockedCompareExchange|InterlockedExchangeAdd|IsProcessorFeaturePresent|GetLongPathNameA|GetDiskFreeSpaceExA|GetFileAttributesExA|FindFirstFileExA|GetFileSizeEx|SetFilePointerEx|CopyFileExA|MoveFileWithProgressA|GetModuleHandleExA|SHGetFolderPathA|SHGetSpecialFolderPathA|GlobalMemoryStatusEx|DirectDrawCreateEx|GetGUIThreadInfo|CreateToolhelp32Snapshot|Process32First|Process32Next|GetAncestor|MonitorFromWindow|GetMonitorInfoA|EnumDisplayMonitors|AllowSetForegroundWindow|SetLayeredWindowAttributes|GetConsoleWindow)$'
# Wide-character functions are stubs that fail on Windows 95 and 98; these few really work there.
wide_ok='^(lstrlenW|TextOutW|ExtTextOutW|GetTextExtentPoint32W|MessageBoxW)$'

failed=0
for f in "${files[@]}"; do
  name=${f#"$build/"}
  base=$(basename "$f")
  instructions=$("$objdump" -d --no-show-raw-insn "$f" | awk -F'\t' -v later="$later" -v probe="$probe" \
      -v probe_ok="$([ "${base,,}" = getinfo.dll ] && echo 1 || echo 0)" '
    NF >= 2 && $1 ~ /^ *[0-9a-f]+:$/ {
      n = split($2, t, " ")
      bad = ""
      for (i = 1; i <= n; i++) {
        if (t[i] ~ /^(lock|rep|repz|repnz|repe|repne|data16|addr16|cs|ds|es|ss|fs|gs)$/) continue
        if (t[i] ~ later || (t[i] ~ probe && !probe_ok)) bad = t[i]
        break
      }
      if ($2 ~ /%[xyz]?mm[0-9]/) bad = bad ? bad : "mmx/sse register"
      if (bad) print $1 "\t" $2
    }')
  imports=$("$objdump" -p "$f" | awk -F'\t' '
    /^\tDLL Name: / { sub(/^\tDLL Name: /, ""); dll = $0; next }
    dll != "" && /^\t[0-9a-f]+\t/ { n = split($3, w, " "); print dll "!" w[n]; next }
    /^$/ { dll = "" }')
  bad_imports=$(printf '%s\n' "$imports" | awk -F'!' -v libraries="$libraries" -v too_new="$too_new" -v wide_ok="$wide_ok" '
    NF == 2 {
      if (tolower($1) !~ libraries) print $0 "\t(not a system library of Windows 95, 98 and NT 4)"
      else if ($2 ~ too_new) print $0 "\t(newer than Windows 95 or NT 4)"
      else if ($2 ~ /[a-z0-9]W$/ && $2 !~ wide_ok) print $0 "\t(a wide-character function: a failing stub on Windows 95 and 98)"
    }' | sort -u)
  count=$(printf '%s' "$instructions" | grep -c . || true)
  import_count=$(printf '%s' "$bad_imports" | grep -c . || true)
  if [ -z "$imports" ]; then
    echo "FAIL $name: no import table read"
    failed=1
  elif [ "$count" -gt 0 ] || [ "$import_count" -gt 0 ]; then
    echo "FAIL $name: $count instructions an i486 lacks, $import_count imports Windows 95 lacks"
    printf '%s\n' "$instructions" | head -20 | sed 's/^/    /'
    [ "$count" -gt 20 ] && echo "    ... ($((count - 20)) more)"
    printf '%s\n' "$bad_imports" | grep . | head -40 | sed 's/^/    /'
    [ "$import_count" -gt 40 ] && echo "    ... ($((import_count - 40)) more)"
    failed=1
  else
    echo "ok   $name"
  fi
done
echo "${#files[@]} binaries checked"
exit $failed
