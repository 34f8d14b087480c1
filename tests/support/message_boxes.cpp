/*
 * A second thread polls the desktop and answers one box at a time, while the test's own thread may
 * be blocked inside the code that shows it. StartBoxWatch and StopBoxWatch belong in pairs, since
 * the stop also frees the watch. The list of boxes needs no lock: the watcher alone fills it, and
 * it is read after that thread has ended.
 */
#include "message_boxes.h"

#include <windows.h>

namespace testutil {

struct BoxWatch {
    HANDLE stop;
    HANDLE thread;
    std::vector<MessageBoxSeen> seen;
};

namespace {

const int MESSAGE_TEXT_ID = 0xFFFF;

std::string WindowText(HWND window)
{
    char text[4096] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The visible message box on the desktop, or null.
HWND FindMessageBox()
{
    for (HWND w = FindWindowA("#32770", nullptr); w; w = FindWindowExA(nullptr, w, "#32770", nullptr))
        if (IsWindowVisible(w) && GetDlgItem(w, MESSAGE_TEXT_ID)) return w;
    return nullptr;
}

// The texts are read before the click, which destroys them. A box still present at the next poll
// would be recorded twice.
void Answer(BoxWatch* watch, HWND box)
{
    MessageBoxSeen seen;
    seen.caption = WindowText(box);
    seen.text = WindowText(GetDlgItem(box, MESSAGE_TEXT_ID));
    watch->seen.push_back(seen);
    HWND button = GetDlgItem(box, IDOK);
    // The single button of an OK-only box can carry the id IDCANCEL.
    if (!button) button = GetDlgItem(box, IDCANCEL);
    SendMessageA(button, BM_CLICK, 0, 0);
    // The box stays a window for a moment after the click: wait until it is gone.
    for (int i = 0; i < 500 && IsWindow(box); ++i) Sleep(10);
}

DWORD WINAPI WatchThread(void* parameter)
{
    BoxWatch* watch = static_cast<BoxWatch*>(parameter);
    // One wait serves as both the polling pause and the stop signal.
    while (WaitForSingleObject(watch->stop, 10) == WAIT_TIMEOUT) {
        HWND box = FindMessageBox();
        if (box) Answer(watch, box);
    }
    return 0;
}

}  // namespace

BoxWatch* StartBoxWatch()
{
    BoxWatch* watch = new BoxWatch;
    watch->stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD id;
    watch->thread = CreateThread(nullptr, 0, WatchThread, watch, 0, &id);
    return watch;
}

std::vector<MessageBoxSeen> StopBoxWatch(BoxWatch* watch)
{
    SetEvent(watch->stop);
    WaitForSingleObject(watch->thread, INFINITE);
    std::vector<MessageBoxSeen> seen = watch->seen;
    CloseHandle(watch->thread);
    CloseHandle(watch->stop);
    delete watch;
    return seen;
}

}  // namespace testutil
