/*
 * A modal dialog blocks the thread that opens it, so the work on it is done from a second thread
 * that starts first and is joined before the call returns. That join lets the driver use the
 * caller's local variables by reference. Keyboard focus belongs to a thread, which is why the
 * driver asks for it by thread id.
 */
#include "page_runner.h"

#include "gui_driver.h"

namespace testutil {

namespace {

struct DriverThread {
    std::function<void()> body;
    HANDLE thread = nullptr;
};

DWORD WINAPI RunDriver(void* parameter)
{
    static_cast<DriverThread*>(parameter)->body();
    return 0;
}

void Start(DriverThread& driver)
{
    DWORD id;
    driver.thread = CreateThread(nullptr, 0, RunDriver, &driver, 0, &id);
}

void Join(DriverThread& driver)
{
    WaitForSingleObject(driver.thread, INFINITE);
    CloseHandle(driver.thread);
}

}  // namespace

INT_PTR RunPage(const char* templateName, DLGPROC procedure, const std::function<void(HWND)>& drive, bool* shown,
                LPARAM parameter)
{
    HANDLE ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool seen = false;
    DriverThread driver;
    driver.body = [&]() {
        while (WaitForSingleObject(ended, 10) == WAIT_TIMEOUT) {
            std::vector<HWND> dialogs = DialogsOf(GetCurrentProcessId());
            if (dialogs.empty()) continue;
            // Set before the drive, and read by RunPage only after the join.
            seen = true;
            drive(dialogs[0]);
            return;
        }
    };
    Start(driver);
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), templateName, nullptr, procedure, parameter);
    // Releases a driver that never saw a dialog; without it the join would wait for ever.
    SetEvent(ended);
    Join(driver);
    CloseHandle(ended);
    if (shown) *shown = seen;
    return result;
}

void RunWithDriver(const std::function<void()>& modal, const std::function<void(DWORD)>& drive)
{
    DWORD self = GetCurrentThreadId();
    DriverThread driver;
    driver.body = [&]() { drive(self); };
    Start(driver);
    modal();
    Join(driver);
}

HWND FocusOfThread(DWORD threadId)
{
    GUITHREADINFO info;
    // GetGUIThreadInfo fails unless the structure carries its size.
    ZeroMemory(&info, sizeof info);
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(threadId, &info) ? info.hwndFocus : nullptr;
}

bool GetsFocus(DWORD threadId, HWND control, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (FocusOfThread(threadId) == control) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(10);
    }
}

void PressKey(HWND control, UINT virtualKey)
{
    // The scan code goes in bits 16 to 23 above a repeat count of 1; a key-up also sets the two
    // top bits. Tab, scan code 0x0F, posts 0x000F0001 and then 0xC00F0001.
    UINT scan = MapVirtualKeyA(virtualKey, 0);
    PostMessageA(control, WM_KEYDOWN, virtualKey, 1 | (scan << 16));
    PostMessageA(control, WM_KEYUP, virtualKey, 1 | (scan << 16) | 0xC0000000u);
}

}  // namespace testutil
