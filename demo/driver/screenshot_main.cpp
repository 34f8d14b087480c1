// screenshot: saves what the screen shows as a PNG file, for the demo job and the packager's
// guide. It copies from the screen's device context, so it sees exactly what is drawn
// there (under Xvfb too, through Wine's X11 driver).
//   screenshot FILE.png                   the whole screen
//   screenshot FILE.png --window TITLE    one top-level window, frame included
//   screenshot FILE.png --client TITLE    only that window's inside
//   --wait SECONDS                        wait that long at most for the window to appear
// The window is the topmost visible one with exactly that title. Exit code 0, 1 when the
// window is not found or the file cannot be written, 2 for a wrong command line.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "png_file.h"

namespace {

struct Search {
    const char* title;
    HWND found;
};

BOOL CALLBACK MatchTitle(HWND window, LPARAM data)
{
    Search* search = reinterpret_cast<Search*>(data);
    char title[512];
    if (IsWindowVisible(window) && GetWindowTextA(window, title, sizeof title) && strcmp(title, search->title) == 0) {
        search->found = window;
        return FALSE;   // windows come topmost first
    }
    return TRUE;
}

HWND FindVisibleWindow(const char* title, DWORD waitMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        Search search = {title, nullptr};
        EnumWindows(MatchTitle, reinterpret_cast<LPARAM>(&search));
        if (search.found || GetTickCount() - start >= waitMs) return search.found;
        Sleep(100);
    }
}

// The screen's pixels inside the rectangle as RGB rows, top to bottom.
bool CaptureScreen(RECT area, std::vector<unsigned char>* rgb)
{
    int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    bool ok = BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY) != 0;
    SelectObject(memory, old);

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;   // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    int stride = (width * 3 + 3) / 4 * 4;
    std::vector<unsigned char> bgr((size_t)stride * height);
    ok = ok && GetDIBits(memory, bitmap, 0, height, bgr.data(), &info, DIB_RGB_COLORS) == height;
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!ok) return false;
    rgb->resize((size_t)width * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* from = &bgr[(size_t)y * stride + x * 3];
            unsigned char* to = &(*rgb)[((size_t)y * width + x) * 3];
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    return true;
}

int Usage()
{
    fprintf(stderr, "usage: screenshot FILE.png [--window TITLE | --client TITLE] [--wait SECONDS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Usage();
    const char* file = argv[1];
    const char* title = nullptr;
    bool clientOnly = false;
    DWORD waitMs = 0;
    for (int i = 2; i < argc; ++i) {
        if ((strcmp(argv[i], "--window") == 0 || strcmp(argv[i], "--client") == 0) && i + 1 < argc && !title) {
            clientOnly = strcmp(argv[i], "--client") == 0;
            title = argv[++i];
        } else if (strcmp(argv[i], "--wait") == 0 && i + 1 < argc) {
            waitMs = (DWORD)(atof(argv[++i]) * 1000);
        } else {
            return Usage();
        }
    }

    RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT area = screen;
    if (title) {
        HWND window = FindVisibleWindow(title, waitMs);
        if (!window) {
            fprintf(stderr, "screenshot: no visible window titled \"%s\"\n", title);
            return 1;
        }
        if (clientOnly) {
            RECT client;
            GetClientRect(window, &client);
            POINT corner = {0, 0};
            ClientToScreen(window, &corner);
            SetRect(&area, corner.x, corner.y, corner.x + client.right, corner.y + client.bottom);
        } else {
            GetWindowRect(window, &area);
        }
        IntersectRect(&area, &area, &screen);
    }
    std::vector<unsigned char> rgb;
    if (!CaptureScreen(area, &rgb)) {
        fprintf(stderr, "screenshot: the screen could not be copied\n");
        return 1;
    }
    std::string png = EncodePng(area.right - area.left, area.bottom - area.top, rgb.data());
    FILE* out = fopen(file, "wb");
    bool written = out && fwrite(png.data(), 1, png.size(), out) == png.size();
    if (out && fclose(out) != 0) written = false;
    if (!written) {
        fprintf(stderr, "screenshot: cannot write %s\n", file);
        return 1;
    }
    printf("screenshot: %s, %ld x %ld\n", file, area.right - area.left, area.bottom - area.top);
    return 0;
}
