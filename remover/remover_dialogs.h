// The remover's dialogs: the blinking PROGRESS window (on its own thread), RESTART (files in
// use: Skip, Uninstall or Cancel), ERRORS (what was left in place) and RESTARTNOW.
#pragma once
#include <windows.h>

// Thread procedure that shows PROGRESS until the main thread sends it WM_CLOSE; returns 0.
DWORD WINAPI ProgressThread(LPVOID unused);

// The main thread's side of the progress window. StartProgressWindow starts ProgressThread.
// HideProgressWindow (for the RESTART dialog) and CloseProgressWindow (after the undo pass)
// first wait until the window is up or has failed to open, so that a window that opens late
// never stays over a later dialog; without a progress thread they do not wait.
// CloseProgressWindow marks the undo done and returns once the window is gone.
void StartProgressWindow();
void HideProgressWindow();
void ShowProgressWindowAgain();
void CloseProgressWindow();

int ShowRestartDialog();      // IDC_RESTART_SKIP, IDC_RESTART_UNINSTALL or IDC_RESTART_CANCEL
int ShowErrorsDialog();       // IDC_ERRORS_OK
int ShowRestartNowDialog();   // IDC_RESTARTNOW_NOW or IDC_RESTARTNOW_LATER
// DAMAGED before the removal (damaged: the log's damage is told, else only g_refusedList):
// IDC_DAMAGED_GO_ON or IDC_DAMAGED_CANCEL. After the removal (afterRemoval 1) it lists
// g_refusedList with an OK button alone and ends with IDC_DAMAGED_GO_ON.
int ShowDamagedDialog(int damaged, int afterRemoval);

// Moves a window, without repainting, to the middle of the primary screen.
void CenterOnScreen(HWND window);
