/*
 * Copies the pixels of the screen or of a window's client area into a Snapshot that owns them, so
 * tests can look at colours after the device context is released. Both capture functions go
 * through Capture, and At turns a stored pixel into a COLORREF. LetScreenSettle belongs before a
 * capture of the screen when windows have just painted.
 */
#include "screen_reader.h"

namespace bgtest {

namespace {

Snapshot Capture(HDC source, int width, int height)
{
    Snapshot shot;
    shot.width = width;
    shot.height = height;
    shot.pixels.assign((size_t)width * height, 0);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(source);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    GdiFlush();
    const DWORD* p = (const DWORD*)bits;
    // The top byte of a 32-bit pixel carries no colour and may hold anything, so it is cleared to
    // make snapshots comparable.
    for (size_t i = 0; i < shot.pixels.size(); ++i) shot.pixels[i] = p[i] & 0xFFFFFF;
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return shot;
}

}  // namespace

COLORREF Snapshot::At(int x, int y) const
{
    DWORD v = pixels[(size_t)y * width + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

Snapshot CaptureScreen()
{
    HDC screen = GetDC(nullptr);
    Snapshot shot = Capture(screen, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    ReleaseDC(nullptr, screen);
    return shot;
}

Snapshot CaptureClient(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    Snapshot shot = Capture(dc, client.right, client.bottom);
    ReleaseDC(window, dc);
    return shot;
}

void LetScreenSettle()
{
    // Each round empties the queue, then waits up to 40 ms or until new input arrives, which the
    // next round handles.
    for (int round = 0; round < 3; ++round) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 40, QS_ALLINPUT);
    }
}

}  // namespace bgtest
