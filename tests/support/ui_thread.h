// Opening the program's own modal dialogs in a test: the dialog runs on a thread of its own
// while the test's thread drives it like a user (see gui_driver.h) and checks what it shows.
#pragma once
#include <windows.h>
#include "gui_driver.h"   // PostClick: a press that does not wait for what it opens

namespace testutil {

struct UiThread;

// Starts run(argument) on the program's dialog thread, where it may open modal dialogs (one
// run at a time: finish one before starting the next).
UiThread* StartUiThread(INT_PTR (*run)(void*), void* argument);
// Waits for the run to end: true with its result, false when it did not end within the timeout
// (the run is then left going).
bool FinishUiThread(UiThread* thread, INT_PTR* result, DWORD timeoutMs = 10000);

// Waits until the thread of the window has handled every message posted to it before this
// call, and those they posted in turn (rounds passes); false after the timeout.
bool Settle(HWND window, int rounds = 3, DWORD timeoutMs = 5000);

// Polls the condition until it holds; false when it still does not after the timeout.
template <typename Condition>
bool Eventually(Condition condition, DWORD timeoutMs = 5000)
{
    DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(10);
    }
    return true;
}

}  // namespace testutil
