// The remover's dialogs: the blinking PROGRESS window (on its own thread), RESTART (files in
// use: Skip, Uninstall or Cancel), ERRORS (what was left in place) and RESTARTNOW.
#pragma once
#include <windows.h>

// Thread procedure that shows PROGRESS until the main thread sends it WM_CLOSE; returns 0.
DWORD WINAPI ProgressThread(LPVOID unused);

int ShowRestartDialog();      // IDC_RESTART_SKIP, IDC_RESTART_UNINSTALL or IDC_RESTART_CANCEL
int ShowErrorsDialog();       // IDC_ERRORS_OK
int ShowRestartNowDialog();   // IDC_RESTARTNOW_NOW or IDC_RESTARTNOW_LATER

// Moves a window, without repainting, to the middle of the primary screen.
void CenterOnScreen(HWND window);
