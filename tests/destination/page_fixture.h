// Opening setup's destination page in the test program: its strings, a counting run whose
// answer the test chooses, and the page on a thread of its own.
#pragma once
#include <windows.h>
#include <string>
#include "ui_thread.h"

namespace pagetest {

// The counting run's double: what it answers and how often it was asked.
extern unsigned countResult;
extern int countCalls;
extern DWORD countThread;   // the thread that asked last

extern const char* const kPageTitle;
extern const char* const kInformation;
extern const char* const kBrowserTitle;

const unsigned MB = 1024 * 1024;

// The page's strings, the instance whose templates it uses, and a temporary folder on C:.
void UseTestStrings();
// The temporary folder of this process (TMP and TEMP).
void SetTempFolder(const std::string& folder);

struct Page {
    testutil::UiThread* thread;
    HWND window;
};

// Opens "INSTALL_TO" on a thread of its own; window is null when it did not appear.
Page OpenPage();
// Waits for the page to end and returns its end code (-2 when it did not end).
INT_PTR PageResult(Page& page);

// The next message dialog (caption kInformation) of this process; null when none came.
HWND WaitForMessageDialog();
// Presses a button of a message dialog and waits until it has gone.
bool Answer(HWND dialog, int button);

}  // namespace pagetest
