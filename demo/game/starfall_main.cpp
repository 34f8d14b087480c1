// Starfall Harbor, the demo game the demo medium installs: a window that shows the harbour
// at dusk. Each left click catches a falling star where the mouse is; a right click lets
// them all go. The picture is read from pictures\harbor.bmp beside the program.
#include <windows.h>
#include "runtime/format.h"
#include "runtime/text.h"

namespace {

const char CLASS_NAME[] = "StarfallHarbor";
const char TITLE[] = "Starfall Harbor";
enum { CLIENT_WIDTH = 640, CLIENT_HEIGHT = 400, MOST_STARS = 64, ICON_ID = 1 };

HBITMAP g_picture;
HPALETTE g_palette;
POINT g_stars[MOST_STARS];
// Entries 0 to g_starCount - 1 of g_stars are drawn. g_caught counts every left click and may run
// past the array: after 70 clicks 64 stars are drawn, yet the title says 70.
int g_starCount;
int g_caught;

// The folder of the running program, with a trailing backslash.
void ProgramFolder(char* folder, DWORD size)
{
    DWORD n = GetModuleFileNameA(nullptr, folder, size);
    // The call returns 0 on failure and the buffer size when the path was cut short. Both give an
    // empty folder, which leaves the caller with a relative path.
    if (n == 0 || n >= size) n = 0;
    folder[n] = 0;
    // The last backslash, stepping over double-byte characters (a trail byte can be 0x5C).
    char* slash = nullptr;
    for (char* p = folder; *p; p = CharNextA(p))
        if (*p == '\\') slash = p;
    if (slash) slash[1] = 0;
    else folder[0] = 0;
}

// The picture as a DIB section, with a palette from its colour table for 256-colour screens.
void LoadHarbour()
{
    char path[MAX_PATH + 32];
    ProgramFolder(path, MAX_PATH);
    AppendToText(path, "pictures\\harbor.bmp");
    g_picture = (HBITMAP)LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (!g_picture) return;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, g_picture);
    RGBQUAD colours[256];
    UINT count = GetDIBColorTable(dc, 0, 256, colours);
    SelectObject(dc, old);
    DeleteDC(dc);
    if (count == 0) return;
    struct {
        WORD version, entries;
        PALETTEENTRY entry[256];
    } table;
    table.version = 0x300;
    table.entries = (WORD)count;
    for (UINT i = 0; i < count; ++i) {
        table.entry[i].peRed = colours[i].rgbRed;
        table.entry[i].peGreen = colours[i].rgbGreen;
        table.entry[i].peBlue = colours[i].rgbBlue;
        table.entry[i].peFlags = 0;
    }
    g_palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&table));
}

void UpdateTitle(HWND window)
{
    char title[80];
    if (g_caught == 0) CopyText(title, TITLE);
    else FormatText(title, sizeof title, "%s - %d star%s caught", TITLE, g_caught, g_caught == 1 ? "" : "s");
    SetWindowTextA(window, title);
}

void DrawStar(HDC dc, POINT at)
{
    // Five outer points alternate with five inner ones, clockwise from the top, and Polygon closes
    // the outline. A star at (100, 50) starts at (100, 40) and spans x 90 to 110 and y 40 to 59.
    POINT corners[10];
    static const int dx[10] = {0, 3, 10, 4, 6, 0, -6, -4, -10, -3};
    static const int dy[10] = {-10, -3, -3, 2, 9, 5, 9, 2, -3, -3};
    for (int i = 0; i < 10; ++i) {
        corners[i].x = at.x + dx[i];
        corners[i].y = at.y + dy[i];
    }
    Polygon(dc, corners, 10);
}

void Paint(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (g_palette) {
        SelectPalette(dc, g_palette, FALSE);
        RealizePalette(dc);
    }
    RECT client;
    GetClientRect(window, &client);
    if (g_picture) {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, g_picture);
        BitBlt(dc, 0, 0, CLIENT_WIDTH, CLIENT_HEIGHT, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
    } else {
        HBRUSH night = CreateSolidBrush(RGB(6, 8, 34));
        FillRect(dc, &client, night);
        DeleteObject(night);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        const char text[] = "The harbour picture (pictures\\harbor.bmp) is missing.";
        TextOutA(dc, 20, 20, text, (int)TextLength(text));
    }
    HBRUSH gold = CreateSolidBrush(RGB(255, 220, 60));
    HPEN rim = CreatePen(PS_SOLID, 1, RGB(255, 250, 210));
    HGDIOBJ oldBrush = SelectObject(dc, gold);
    HGDIOBJ oldPen = SelectObject(dc, rim);
    for (int i = 0; i < g_starCount; ++i) DrawStar(dc, g_stars[i]);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(gold);
    DeleteObject(rim);
    EndPaint(window, &ps);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_LBUTTONDOWN: {
        // LOWORD and HIWORD are unsigned; the casts bring the sign back, so 0xFFFF becomes -1 and
        // not 65535.
        POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
        if (g_starCount < MOST_STARS) g_stars[g_starCount++] = at;
        ++g_caught;
        UpdateTitle(window);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case WM_RBUTTONDOWN:
        // Resetting the count is enough: old positions stay in the array and are overwritten by
        // later clicks.
        g_starCount = 0;
        g_caught = 0;
        UpdateTitle(window);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
        // For WM_PALETTECHANGED, wParam names the window that caused the change. Answering its own
        // change would make this window repaint, realize the palette and possibly set off the
        // message again.
        if (g_palette && (message == WM_QUERYNEWPALETTE || (HWND)wParam != window))
            InvalidateRect(window, nullptr, FALSE);
        return message == WM_QUERYNEWPALETTE;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    // Loaded before the window exists, since UpdateWindow below already paints it.
    LoadHarbour();
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(ICON_ID));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_CROSS);
    windowClass.lpszClassName = CLASS_NAME;
    if (!RegisterClassA(&windowClass)) return 1;

    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame = {0, 0, CLIENT_WIDTH, CLIENT_HEIGHT};
    // Grows the wanted client area to the outer window size. Left and top turn negative, so the
    // width is right minus left, not right alone.
    AdjustWindowRect(&frame, style, FALSE);
    HWND window = CreateWindowA(CLASS_NAME, TITLE, style, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, show);
    UpdateWindow(window);

    MSG message;
    // GetMessageA returns 0 for WM_QUIT and -1 on an error; testing for more than 0 ends the loop
    // on both.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
