// The system requirements page ("SYSREQ_DLG"): operating system, processor, memory and video
// memory against the string table's requirements. It ends itself with 1013 when all pass.
#pragma once
#include <windows.h>

// End codes: 1008 Back, 1009 Cancel, 1013 Ignore (or every test passed). The dialog's
// parameter is the problem list made already, or 0 for the page to make it itself.
INT_PTR CALLBACK SysReqPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The page's visit in the wizard: the tests run first, and a page that would only close by
// itself is never made (1013 at once); otherwise the page shows their list, over the owner.
INT_PTR ShowSysReqPage(HWND owner);

enum { SYSREQ_LIST_SIZE = 1024 };

// Appends the text and a line feed to the problem list (SYSREQ_LIST_SIZE bytes). What does
// not fit is cut at a whole character, and a list that was cut takes nothing more, so it
// never shows part of one line followed by another.
void AppendProblem(char* list, const char* text);
