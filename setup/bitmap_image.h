// The background pictures: 256-colour Windows bitmap files (uncompressed, 8 bits per pixel,
// a full 256-entry colour table, the pixels right after it) read into a bitmap of the screen's
// format, drawn unscaled, and their colour table made into a palette for 256-colour displays.
// Every file that cannot be loaded leaves one line in "\desktop\bmperror.log" below the
// Windows folder; nothing is ever shown to the user.
#pragma once
#include <windows.h>

// Pixel areas above this many bytes (8192 x 8192 pixels) are refused as absurd, whether the
// header states the size or it follows from the width and height.
const unsigned long BITMAP_MAX_IMAGE_SIZE = 64ul * 1024 * 1024;

class CBitmapImage {
public:
    CBitmapImage();
    explicit CBitmapImage(const char* fileName);
    ~CBitmapImage();
    CBitmapImage(const CBitmapImage&) = delete;
    CBitmapImage& operator=(const CBitmapImage&) = delete;

    // Reads the file into a bitmap compatible with the device context (in palette mode its
    // palette must already be realized there). 1 on success; 0 after logging the reason.
    // (<windows.h> makes the name LoadBitmapA everywhere, declaration and calls alike, so the
    // system's LoadBitmap stays usable in files that include this header.)
    int LoadBitmap(HDC dc);
    // Copies the whole image unscaled to (x, y); 0 when nothing was loaded or the copy fails.
    int Draw(HDC dc, int x, int y);

    int Width() const { return m_width; }     // from the header, kept even after a failed load
    int Height() const { return m_height; }   // the absolute value of the header's height
    HDC MemoryDC() const { return m_memoryDC; }   // null until a load succeeds

private:
    void Release();

    char m_fileName[MAX_PATH];
    HDC m_memoryDC;
    HBITMAP m_bitmap;
    int m_width;
    int m_height;
    HGDIOBJ m_previous;
};

// A logical palette of the file's 256 colour-table entries; null when the file cannot be read
// to the end of its pixel area.
HPALETTE CreatePaletteFromBitmap(const char* fileName);

// Appends the message, formatted with the name, to the bitmap error log; always returns 0.
int LogBitmapError(const char* format, const char* name);
