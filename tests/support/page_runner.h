// Opening one of a program's own dialogs in the test program and driving it as a user would:
// the dialog runs modally on the calling thread while a driver works on a second thread.
#pragma once
#include <windows.h>
#include <functional>

namespace testutil {

// Runs the template with the procedure (owner none, instance of this program). Once a dialog
// of this process becomes visible, drive(dialog) runs on another thread; it must end the
// dialog (press one of its buttons). A dialog that ends without ever showing calls nothing.
// *shown tells whether it showed. Returns the dialog's end code.
INT_PTR RunPage(const char* templateName, DLGPROC procedure, const std::function<void(HWND)>& drive, bool* shown = nullptr,
                LPARAM parameter = 0);

// Runs any modal code (a page loop, for instance) on the calling thread while drive() runs on
// another thread until it returns; drive gets this thread's identifier.
void RunWithDriver(const std::function<void()>& modal, const std::function<void(DWORD)>& drive);

// The control of another thread that has the keyboard focus.
HWND FocusOfThread(DWORD threadId);
// Whether the control gets the keyboard focus within the time: a dialog that has just shown
// may still be taking its activation from the display.
bool GetsFocus(DWORD threadId, HWND control, DWORD timeoutMs = 2000);

// Posts a key press (down and up) to a control, as the keyboard would deliver it to the
// dialog's message loop.
void PressKey(HWND control, UINT virtualKey);

}  // namespace testutil
