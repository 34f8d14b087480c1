#include "background_window.h"

#include <stdio.h>
#include "setup_strings.h"

HDC g_hdcMain;
BackgroundPicture* g_pictureMain;
BackgroundPicture* g_pictureEreg;

HWND CreateMainWindow(HINSTANCE instance)
{
    static char className[MAX_PATH];
    snprintf(className, sizeof className, "%s Setup Program", szAppName);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = className;
    if (!RegisterClassA(&wc)) return nullptr;
    HWND window = CreateWindowExA(0, className, className, WS_POPUPWINDOW, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                  GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
    if (!window) return nullptr;
    g_hdcMain = GetDC(window);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    return window;
}

void SetMainPicture(HWND, BackgroundPicture*, int) {}

HFONT CreateSetupFont(HDC, const char*, int, int) { return nullptr; }
