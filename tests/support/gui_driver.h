// Driving the dialogs of another process as a user would: find its top-level windows, read
// their controls and press their buttons. Every wait ends after its timeout, so a dialog that
// never comes (or never goes) fails the test instead of hanging it.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace testutil {

// The text control of a message box.
const int MESSAGE_BOX_TEXT_ID = 0xFFFF;

struct TopWindow {
    HWND window;
    DWORD processId;
    std::string className, title;
    bool visible;
};

// Every top-level window on the desktop.
std::vector<TopWindow> TopLevelWindows();
// The visible dialog-class ("#32770") top-level windows of one process.
std::vector<HWND> DialogsOf(DWORD processId);

// Waits for a visible "#32770" window of the process whose title is the given one (any title
// when null); null after the timeout.
HWND WaitForDialog(DWORD processId, const char* title, DWORD timeoutMs = 10000);
// Waits for a visible message box of the process (a dialog with the text control 0xFFFF).
HWND WaitForMessageBox(DWORD processId, DWORD timeoutMs = 10000);
// True once the window is gone (destroyed or hidden) within the timeout.
bool WaitUntilGone(HWND window, DWORD timeoutMs = 10000);

std::string WindowText(HWND window);
std::string ItemText(HWND dialog, int id);
bool ItemVisible(HWND dialog, int id);
RECT WindowRect(HWND window);
// The entries of a list box control, top to bottom.
std::vector<std::string> ListBoxItems(HWND dialog, int id);

// Presses a button of a dialog (BM_CLICK); false when there is no such control.
bool ClickButton(HWND dialog, int id);
// Presses a button without waiting for what it does (a button that opens a modal box of its
// own would hold a sent click until the box is answered).
bool PostClick(HWND dialog, int id);

// Process id of a running program found by its file name (no folder); 0 when none runs.
DWORD FindProcessByName(const std::string& fileName);
// True when the process ends within the timeout.
bool WaitForProcessEnd(HANDLE process, DWORD timeoutMs);

}  // namespace testutil
