// register: the demo medium's registration program. It asks for a name and an e-mail address
// and keeps them beside itself. setup starts it as "register.exe nobg": setup's own background
// is on the screen then, so the program shows no background of its own.
#include <windows.h>

#include "registration_form.h"
#include "runtime/memory.h"

namespace {

const char kBackgroundClass[] = "Starfall Harbor Registration";

// "nobg" as a word of the command line, in any letter case.
int HasNoBackgroundArgument(const char* commandLine)
{
    const char* p = commandLine;
    // Past the program name, quoted or not.
    if (*p == '"') {
        for (++p; *p && *p != '"'; ++p) {}
        if (*p) ++p;
    } else {
        while (*p && *p != ' ' && *p != '\t') ++p;
    }
    while (*p) {
        while (*p == ' ' || *p == '\t') ++p;
        const char* word = p;
        while (*p && *p != ' ' && *p != '\t') ++p;
        if (p - word == 4 && CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, word, 4, "nobg", 4) == CSTR_EQUAL)
            return 1;
    }
    return 0;
}

LRESULT CALLBACK BackgroundProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT area;
        GetClientRect(window, &area);
        area.bottom = area.top + 80;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        DrawTextA(dc, "Starfall Harbor Registration", -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A full-screen window behind the form, for a program started on its own.
HWND CreateBackground(HINSTANCE instance)
{
    WNDCLASSA windowClass;
    FillBytes(&windowClass, 0, sizeof windowClass);
    windowClass.lpfnWndProc = BackgroundProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = CreateSolidBrush(RGB(0, 16, 64));
    windowClass.lpszClassName = kBackgroundClass;
    if (!RegisterClassA(&windowClass)) return nullptr;
    HWND window = CreateWindowExA(0, kBackgroundClass, kBackgroundClass, WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                  GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
    if (window) {
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
    }
    return window;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    HWND background = HasNoBackgroundArgument(GetCommandLineA()) ? nullptr : CreateBackground(instance);
    int registered = RunRegistrationForm(instance, background);
    if (background) DestroyWindow(background);
    return registered ? 0 : 1;
}
