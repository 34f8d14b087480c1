/*
 * Runs a small popup window on a thread of its own and lets an installation report its progress
 * there. OpenBarWindow returns once that thread has signalled that the window was made or could
 * not be. Between BeginBarInstall and EndBarInstall the window is the one in g_hwndStatus, and
 * BarProc turns the progress messages into repaints. BarState is shared by both threads without a
 * lock, so the installing thread touches it only before and after the reports.
 */
#include "bench_bar.h"

#include <windows.h>
#include <stdio.h>

#include "copy_page.h"
#include "copy_progress.h"
#include "wizard_state.h"

namespace {

struct BarState {
    int lastPercent = -1;
    // Counts from the opening of the window; BeginBarInstall resets lastPercent but not this.
    unsigned repaints = 0;
    HBRUSH grey = nullptr;
    HBRUSH red = nullptr;
};

// As the copy page draws it: the inside of the bar filled up to the edge, the rest grey, and
// the percentage over it.
void PaintBar(HWND window, const BarState* state, int percent)
{
    RECT r;
    GetClientRect(window, &r);
    HDC dc = GetDC(window);
    if (!dc) return;
    RECT done = r, rest = r;
    // At 37 percent of a bar 400 pixels wide the filled part ends at 148, where the grey part
    // begins.
    done.right = r.left + (r.right - r.left) * percent / 100;
    rest.left = done.right;
    if (done.right > done.left) FillRect(dc, &done, state->red);
    if (rest.right > rest.left) FillRect(dc, &rest, state->grey);
    char text[16];
    snprintf(text, sizeof text, "%d%%", percent);
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ReleaseDC(window, dc);
}

LRESULT CALLBACK BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until BarThread stores the pointer, so messages sent during creation go to the default
    // procedure.
    BarState* state = (BarState*)GetWindowLongPtrA(window, GWLP_USERDATA);
    if (message == WM_COPY_PROGRESS && state) {
        // wParam is a fraction of 65536: 32768 gives 3276800 >> 16, which is 50.
        int percent = (int)(((unsigned)wParam * 100u) >> 16);
        // A nonzero lParam lets an unchanged percentage pass without painting; zero forces the
        // repaint.
        if (lParam != 0 && percent == state->lastPercent) return TRUE;
        state->lastPercent = percent;
        ++state->repaints;
        PaintBar(window, state, percent);
        return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

struct BarWindow {
    HWND window = nullptr;
    HANDLE thread = nullptr;
    HANDLE ready = nullptr;
    BarState state;
};

namespace {

DWORD WINAPI BarThread(void* argument)
{
    BarWindow* bar = (BarWindow*)argument;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = BarProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "gibench bar";
    RegisterClassA(&wc);
    bar->state.grey = CreateSolidBrush(RGB(212, 212, 212));
    bar->state.red = CreateSolidBrush(RGB(212, 50, 50));
    bar->window = CreateWindowExA(0, wc.lpszClassName, "gibench", WS_POPUP | WS_VISIBLE, 0, 0, 400, 24, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    if (bar->window) SetWindowLongPtrA(bar->window, GWLP_USERDATA, (LONG_PTR)&bar->state);
    // Signalled on failure too, or OpenBarWindow would wait forever.
    SetEvent(bar->ready);
    if (!bar->window) return 0;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    DestroyWindow(bar->window);   // only the thread that made a window may destroy it
    DeleteObject(bar->state.grey);
    DeleteObject(bar->state.red);
    return 0;
}

}  // namespace

BarWindow* OpenBarWindow()
{
    BarWindow* bar = new BarWindow;
    bar->ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD id;
    bar->thread = CreateThread(nullptr, 0, BarThread, bar, 0, &id);
    if (bar->thread) WaitForSingleObject(bar->ready, INFINITE);
    if (!bar->window) {
        CloseBarWindow(bar);
        return nullptr;
    }
    return bar;
}

void CloseBarWindow(BarWindow* bar)
{
    if (!bar) return;
    // WM_QUIT makes GetMessageA return 0, which ends the loop in BarThread.
    if (bar->window) PostMessageA(bar->window, WM_QUIT, 0, 0);
    if (bar->thread) {
        // The thread still uses the window's state and brushes while it ends, so the memory is
        // freed only after this wait.
        WaitForSingleObject(bar->thread, INFINITE);
        CloseHandle(bar->thread);
    }
    CloseHandle(bar->ready);
    delete bar;
}

void BeginBarInstall(BarProgress* progress)
{
    g_cancelled = 0;
    g_quitAsked = 0;
    g_copyDiskFull = 0;
    ForgetSentProgress();
    g_totalBytes = progress->total;
    g_hwndStatus = progress->bar->window;
    // No percentage equals -1, so even a first report of 0 is painted.
    progress->bar->state.lastPercent = -1;
}

void EndBarInstall(BarProgress* progress)
{
    g_hwndStatus = nullptr;
    progress->repaints = progress->bar->state.repaints;
}

void BarProgressCallback(InstallProgress* progress, void* userData)
{
    CopyProgressCallback(progress, &static_cast<BarProgress*>(userData)->running);
}
