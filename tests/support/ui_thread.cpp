#include "ui_thread.h"

namespace testutil {

// Every dialog of a test program runs on one thread that lives as long as the program: under
// Wine each new thread that opens windows also opens a connection of its own to the X server.
struct UiThread {
    INT_PTR (*run)(void*);
    void* argument;
    INT_PTR result;
    HANDLE done;
};

namespace {

HANDLE g_worker;
HANDLE g_jobReady;
UiThread* volatile g_job;

DWORD WINAPI UiThreadMain(void*)
{
    while (WaitForSingleObject(g_jobReady, INFINITE) == WAIT_OBJECT_0) {
        UiThread* job = g_job;
        job->result = job->run(job->argument);
        SetEvent(job->done);
    }
    return 0;
}

}  // namespace

UiThread* StartUiThread(INT_PTR (*run)(void*), void* argument)
{
    if (!g_worker) {
        g_jobReady = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        g_worker = CreateThread(nullptr, 0, UiThreadMain, nullptr, 0, nullptr);
    }
    UiThread* job = new UiThread{run, argument, 0, CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    g_job = job;
    SetEvent(g_jobReady);
    return job;
}

bool FinishUiThread(UiThread* job, INT_PTR* result, DWORD timeoutMs)
{
    if (!job) return false;
    if (WaitForSingleObject(job->done, timeoutMs) != WAIT_OBJECT_0) return false;
    CloseHandle(job->done);
    if (result) *result = job->result;
    delete job;
    return true;
}

namespace {

const UINT kSettleMarker = WM_APP + 0x3F00;
HANDLE g_settled;

// Sees every message the hooked thread takes from its queue.
LRESULT CALLBACK SettleHook(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && message->message == kSettleMarker) SetEvent(g_settled);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

bool Settle(HWND window, int rounds, DWORD timeoutMs)
{
    DWORD thread = GetWindowThreadProcessId(window, nullptr);
    if (!thread) return false;
    if (!g_settled) g_settled = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, SettleHook, nullptr, thread);
    if (!hook) return false;
    bool ok = true;
    for (int i = 0; i < rounds && ok; ++i) {
        ResetEvent(g_settled);
        // Posted messages are taken in order: once the marker is taken, everything posted
        // before it has been handled.
        ok = PostMessageA(window, kSettleMarker, 0, 0) && WaitForSingleObject(g_settled, timeoutMs) == WAIT_OBJECT_0;
    }
    UnhookWindowsHookEx(hook);
    return ok;
}

}  // namespace testutil
