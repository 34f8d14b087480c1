// Closing setup from outside its pages: End Task and the close command reach the background
// window, which hands them to the page on top as that page's own Cancel; while the copy runs
// the end of the Windows session is refused. Also the wait that keeps setup's windows
// answering while the main thread waits for another thread or program.
#pragma once
#include <windows.h>
#include <atomic>

// Posted by the background window to the page on top when setup is asked to close. Each page
// treats it as its Cancel (the copy page asks its quit question; a message dialog answers
// with its last button; the quit question itself stays).
enum { WM_SETUP_CLOSE = WM_APP + 20 };

// 1 from the moment the copy state starts the install worker until the worker has ended.
extern std::atomic<int> g_copyRunning;

// Posts WM_SETUP_CLOSE to the enabled, visible window of the calling thread that is not the
// background window: the innermost modal page. Nothing when no page is open.
void ForwardCloseToPage(HWND background);

// For a dialog procedure's WM_QUERYENDSESSION: while the copy runs the answer is "no"
// (stored as the dialog's result) and 1 is returned; otherwise 0, leaving the default answer.
INT_PTR AnswerSessionEnd(HWND dialog);

// Waits for the handle to be signalled while dispatching the calling thread's messages, so
// that its windows keep painting and answering (and a broadcast by another program does not
// hang on them).
void WaitDispatching(HANDLE handle);

// Waits for the event while handling only what other threads send the calling thread (a
// thread that starts the shell or DirectDraw may ask something of its windows, and neither
// would go on otherwise); true when the event was signalled.
bool WaitHandlingSentMessages(HANDLE event);
