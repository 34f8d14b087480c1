// The registration page ("EREG_DLG"): Back, the contest document, Register now and Register
// later, shown over the registration picture.
#pragma once
#include <windows.h>

// End codes: 1010 Register now, 1007 Register later, 1008 Back. The contest button keeps the page.
INT_PTR CALLBACK RegistrationPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Opens a document with the shell's default action, in its own folder (the current folder when
// the name has none); returns the process handle the shell reports, possibly null.
HANDLE OpenDocument(const char* name);
