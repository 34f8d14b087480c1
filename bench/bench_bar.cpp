#include "bench_bar.h"

#include <windows.h>
#include <stdio.h>

namespace {

const UINT WM_BAR_PROGRESS = WM_USER + 1;

struct BarState {
    int lastPercent = -1;
    unsigned repaints = 0;
};

// The 16.16 fraction done/total, kept in 32 bits by halving large totals.
unsigned Fraction(unsigned done, unsigned total)
{
    if (total == 0 || done >= total) return 0x10000;
    while (total > 0x10000) {
        total >>= 1;
        done >>= 1;
    }
    return (done << 16) / total;
}

void PaintBar(HWND window, int percent)
{
    RECT r;
    GetClientRect(window, &r);
    HDC dc = GetDC(window);
    RECT done = r, rest = r;
    done.right = r.left + (r.right - r.left) * percent / 100;
    rest.left = done.right;
    HBRUSH red = CreateSolidBrush(RGB(212, 50, 50));
    HBRUSH grey = CreateSolidBrush(RGB(212, 212, 212));
    FillRect(dc, &done, red);
    FillRect(dc, &rest, grey);
    char text[8];
    snprintf(text, sizeof text, "%d%%", percent);
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    DeleteObject(red);
    DeleteObject(grey);
    ReleaseDC(window, dc);
}

LRESULT CALLBACK BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    BarState* state = (BarState*)GetWindowLongPtrA(window, GWLP_USERDATA);
    if (message == WM_BAR_PROGRESS && state) {
        int percent = (int)((wParam * 100u) >> 16);
        if (percent > 100) percent = 100;
        if (percent != state->lastPercent) {
            state->lastPercent = percent;
            ++state->repaints;
            PaintBar(window, percent);
        }
        return 0;
    }
    (void)lParam;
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
    bar->window = CreateWindowExA(0, wc.lpszClassName, "gibench", WS_POPUP | WS_VISIBLE, 0, 0, 400, 24, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    if (bar->window) SetWindowLongPtrA(bar->window, GWLP_USERDATA, (LONG_PTR)&bar->state);
    SetEvent(bar->ready);
    if (!bar->window) return 0;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    DestroyWindow(bar->window);   // only the thread that made a window may destroy it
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
    if (bar->window) PostMessageA(bar->window, WM_QUIT, 0, 0);
    if (bar->thread) {
        WaitForSingleObject(bar->thread, INFINITE);
        CloseHandle(bar->thread);
    }
    CloseHandle(bar->ready);
    delete bar;
}

void BarProgressCallback(InstallProgress* progress, void* userData)
{
    BarProgress* state = (BarProgress*)userData;
    SendMessageA(state->bar->window, WM_BAR_PROGRESS, Fraction(progress->stepBytes + state->running, state->total), 1);
    if (progress->stepComplete) state->running += progress->stepBytes;
    state->repaints = state->bar->state.repaints;
}
