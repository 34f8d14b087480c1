/*
 * CaptureScreenArea copies a part of the screen into a bitmap and unpacks it into RGB rows without
 * padding, the layout EncodePng takes. SaveScreenArea joins the two and writes the file, and
 * SaveWindow first gets the rectangle from WindowArea. Areas are in screen coordinates and are cut
 * to ScreenRect.
 */
#include "screen_capture.h"

#include <stdio.h>
#include "png_file.h"

RECT ScreenRect()
{
    RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return screen;
}

bool CaptureScreenArea(RECT area, int* width, int* height, std::vector<unsigned char>* rgb)
{
    RECT screen = ScreenRect();
    // An area wholly off the screen ends here, so the width and height below are at least 1.
    if (!IntersectRect(&area, &area, &screen)) return false;
    int w = area.right - area.left, h = area.bottom - area.top;
    HDC screenDc = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screenDc);
    HBITMAP bitmap = CreateCompatibleBitmap(screenDc, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    bool ok = BitBlt(memory, 0, 0, w, h, screenDc, area.left, area.top, SRCCOPY) != 0;
    // GetDIBits requires that the bitmap is not selected into a device context, so it is taken out
    // first.
    SelectObject(memory, old);

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;   // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // Bitmap rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of
    // 16.
    int stride = (w * 3 + 3) / 4 * 4;
    std::vector<unsigned char> bgr((size_t)stride * h);
    // GetDIBits returns the number of rows it copied. A failure is only noted here, so that the
    // objects below are still released.
    ok = ok && GetDIBits(memory, bitmap, 0, h, bgr.data(), &info, DIB_RGB_COLORS) == h;
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screenDc);
    if (!ok) return false;
    rgb->resize((size_t)w * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* from = &bgr[(size_t)y * stride + x * 3];
            unsigned char* to = &(*rgb)[((size_t)y * w + x) * 3];
            // The bitmap stores blue first, so red and blue change places.
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    *width = w;
    *height = h;
    return true;
}

bool SaveScreenArea(const std::string& file, RECT area)
{
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    if (!CaptureScreenArea(area, &width, &height, &rgb)) {
        fprintf(stderr, "screenshot: the screen could not be copied\n");
        return false;
    }
    std::string png = EncodePng(width, height, rgb.data());
    FILE* out = fopen(file.c_str(), "wb");
    bool written = out && fwrite(png.data(), 1, png.size(), out) == png.size();
    // Buffered bytes may reach the disk only at fclose, so its failure counts as a failed write.
    if (out && fclose(out) != 0) written = false;
    if (!written) fprintf(stderr, "screenshot: cannot write %s\n", file.c_str());
    return written;
}

RECT WindowArea(HWND window, bool clientOnly)
{
    RECT area;
    if (clientOnly) {
        RECT client;
        GetClientRect(window, &client);
        POINT corner = {0, 0};
        ClientToScreen(window, &corner);
        // A client rectangle starts at 0, 0, so its right and bottom are its width and height.
        SetRect(&area, corner.x, corner.y, corner.x + client.right, corner.y + client.bottom);
    } else {
        GetWindowRect(window, &area);
    }
    RECT screen = ScreenRect();
    IntersectRect(&area, &area, &screen);
    return area;
}

bool SaveWindow(const std::string& file, HWND window, bool clientOnly)
{
    return SaveScreenArea(file, WindowArea(window, clientOnly));
}
