// Reading back what the screen shows: a snapshot of the whole screen (or of one window's
// client area) as colours, and the wait that lets Wine hand finished paints to the X server.
#pragma once
#include <windows.h>
#include <vector>

namespace bgtest {

struct Snapshot {
    int width = 0, height = 0;
    std::vector<DWORD> pixels;   // top-down rows of 0x00RRGGBB
    COLORREF At(int x, int y) const;
};

// The screen as the X server holds it (GetDC(NULL)).
Snapshot CaptureScreen();
// A window's client area as its own device context holds it, painted but perhaps not yet on
// the screen.
Snapshot CaptureClient(HWND window);

// Handles this thread's pending messages and idles briefly, so that Wine passes what the
// windows painted on to the X server.
void LetScreenSettle();

}  // namespace bgtest
