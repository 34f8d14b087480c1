// Native (Linux) stand-in for the few Win32 declarations that the string table code uses.
// A message box becomes a line on standard error.
#pragma once
#include <cstddef>

typedef void* HWND;
#define MB_OK 0x00000000u
#define IDOK 1

int MessageBoxA(HWND owner, const char* text, const char* caption, unsigned type);
