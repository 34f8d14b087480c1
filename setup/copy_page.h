// The copy page ("STATUS_DLG"): the progress bar of the installation and its Cancel button,
// open while the install worker copies. Only the worker's close request ends it.
#pragma once
#include <windows.h>

// Progress from the install worker: wParam the 16.16 fraction done, lParam 1.
enum { WM_COPY_PROGRESS = WM_USER + 1 };

INT_PTR CALLBACK CopyPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
