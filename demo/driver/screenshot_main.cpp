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
#include "screen_capture.h"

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

    RECT area = ScreenRect();
    if (title) {
        HWND window = FindVisibleWindow(title, waitMs);
        if (!window) {
            fprintf(stderr, "screenshot: no visible window titled \"%s\"\n", title);
            return 1;
        }
        area = WindowArea(window, clientOnly);
    }
    if (!SaveScreenArea(file, area)) return 1;
    printf("screenshot: %s, %ld x %ld\n", file, area.right - area.left, area.bottom - area.top);
    return 0;
}
