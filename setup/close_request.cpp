#include "close_request.h"

std::atomic<int> g_copyRunning{0};

namespace {

struct PageSearch {
    HWND background;
    HWND page;
};

BOOL CALLBACK FindEnabledPage(HWND window, LPARAM param)
{
    PageSearch* search = (PageSearch*)param;
    if (window == search->background || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
    search->page = window;
    return FALSE;
}

}  // namespace

void ForwardCloseToPage(HWND background)
{
    // A modal page disables its owner, so the one enabled page is the innermost.
    PageSearch search = {background, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindEnabledPage, (LPARAM)&search);
    if (search.page) PostMessageA(search.page, WM_SETUP_CLOSE, 0, 0);
}

INT_PTR AnswerSessionEnd(HWND dialog)
{
    if (!g_copyRunning) return 0;
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, FALSE);
    return 1;
}

void WaitDispatching(HANDLE handle)
{
    if (!handle) return;
    for (;;) {
        DWORD woken = MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_ALLINPUT);
        if (woken != WAIT_OBJECT_0 + 1) return;   // signalled, or the wait failed
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            // A quit request is kept for the loop that owns it.
            if (message.message == WM_QUIT) {
                PostQuitMessage((int)message.wParam);
                return;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

bool WaitHandlingSentMessages(HANDLE event)
{
    for (;;) {
        DWORD woken = MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_SENDMESSAGE);
        if (woken == WAIT_OBJECT_0) return true;
        if (woken != WAIT_OBJECT_0 + 1) return WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0;
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);   // handles the sent messages
    }
}
