// The system requirements page ("SYSREQ_DLG"): operating system, processor, memory and video
// memory against the string table's requirements. It ends itself with 1013 when all pass.
#pragma once
#include <windows.h>

// End codes: 1008 Back, 1009 Cancel, 1013 Ignore (or every test passed).
INT_PTR CALLBACK SysReqPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

enum { SYSREQ_LIST_SIZE = 1024 };

// Appends the text and a line feed to the problem list (SYSREQ_LIST_SIZE bytes). What does
// not fit is cut at a whole character, and a list that was cut takes nothing more, so it
// never shows part of one line followed by another.
void AppendProblem(char* list, const char* text);
