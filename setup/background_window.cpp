#include "background_window.h"

#include <limits.h>
#include <new>

#include "close_request.h"
#include "prepared_page.h"
#include "setup_strings.h"
#include "setup_text.h"
#include "runtime/format.h"
#include "runtime/memory.h"
#include "runtime/text.h"

int g_paletteMode;
HDC g_hdcMain;
BackgroundPicture* g_pictureMain;
BackgroundPicture* g_pictureEreg;
BackgroundPicture* g_currentPicture;

namespace {

const int kSetupIconId = 102;   // the ICON resource in setup.rc

// Where the picture's corner goes along one axis: the room the screen leaves around it,
// times the percentage, divided by 100 (truncated toward zero), plus the shift. The entries
// and the image size come from outside files, so this is worked in 64 bits and held within
// the int range.
int PictureOffset(int screenExtent, int imageExtent, const char* percent, const char* shift)
{
    long long offset = ((long long)screenExtent - imageExtent) * TextToInt(percent) / 100 + TextToInt(shift);
    if (offset > INT_MAX) return INT_MAX;
    if (offset < INT_MIN) return INT_MIN;
    return (int)offset;
}

void PaintPicture(HDC dc, const RECT& screen)
{
    CBitmapImage& image = g_currentPicture->image;
    int x = PictureOffset(screen.right, image.Width(), szBMP_xPercent, szBMP_xRel);
    int y = PictureOffset(screen.bottom, image.Height(), szBMP_yPercent, szBMP_yRel);
    // A picture wholly off the screen is not drawn at all: Windows 95 and 98 keep drawing
    // coordinates in 16 bits, where a far position would wrap back onto the screen.
    if (x >= screen.right || y >= screen.bottom || (long long)x + image.Width() <= 0 ||
        (long long)y + image.Height() <= 0)
        return;
    image.Draw(dc, x, y);
}

void OnPaint(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT screen;   // the window covers the screen from 0,0
    GetWindowRect(window, &screen);
    HBRUSH brush = CreateSolidBrush(ParseColor(szBkColor));
    FillRect(dc, &screen, brush);
    if (g_paletteMode) RealizeMainPalette(dc, nullptr);
    if (g_currentPicture) PaintPicture(dc, screen);
    EndPaint(window, &paint);
    DeleteObject(brush);
}

// Both pictures are drawn with the palette of szBMP's colour table; only when that file gives
// none does the registration picture build its own.
void OnCreate(HWND window)
{
    g_hdcMain = GetDC(window);
    g_paletteMode = GetDeviceCaps(g_hdcMain, BITSPIXEL) == 8 && (GetDeviceCaps(g_hdcMain, RASTERCAPS) & RC_PALETTE);
    g_pictureMain = LoadPicture(g_hdcMain, szBMP, nullptr);
    g_pictureEreg = LoadPicture(g_hdcMain, szEregBMP, g_pictureMain ? g_pictureMain->palette : nullptr);
    SetMainPicture(window, g_pictureMain, 0);
    RealizeMainPalette(g_hdcMain, nullptr);
}

LRESULT CALLBACK BackgroundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: OnCreate(window); break;
    case WM_PAINT: OnPaint(window); break;
    case WM_ENTERIDLE:
        // A page has shown and waits for the player: the time to make the next one.
        OnPageIdle(window, (HWND)lParam);
        break;
    case WM_ACTIVATEAPP:
        // Another program may have taken the palette: the next paint realizes it again.
        if (g_paletteMode) InvalidateRect(window, nullptr, FALSE);
        break;
    case WM_CLOSE:
        // End Task and the close command: the default would destroy this window and with it
        // the pages it owns, the copy page among them, and leave a half-made installation.
        // The page on top takes it as its own Cancel instead.
        ForwardCloseToPage(window);
        return 0;
    case WM_QUERYENDSESSION:
        // A session that ended now would cut the copy short and leave nothing that lists it.
        if (g_copyRunning) return FALSE;
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Calls the procedure with the LOGFONT of the first family that the enumeration reports.
struct FontRequest {
    int height;
    int width;
    HFONT font;
};

int CALLBACK FirstFamily(const LOGFONTA* reported, const TEXTMETRICA*, DWORD, LPARAM param)
{
    FontRequest* request = (FontRequest*)param;
    LOGFONTA font = *reported;
    font.lfHeight = request->height;
    font.lfWidth = request->width;
    font.lfWeight = FW_NORMAL;
    request->font = CreateFontIndirectA(&font);
    return 0;   // only the first report counts
}

}  // namespace

HWND CreateMainWindow(HINSTANCE instance)
{
    static char className[MAX_PATH];
    FormatText(className, sizeof className, "%s Setup Program", szAppName ? szAppName : "");
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = BackgroundWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kSetupIconId));
    wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(ParseColor(szBkColor));
    wc.lpszClassName = className;
    if (!RegisterClassA(&wc)) {
        DeleteObject(wc.hbrBackground);
        return nullptr;
    }
    HWND window = CreateWindowExA(0, className, className, WS_POPUPWINDOW, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                  GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
    if (!window) return nullptr;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    return window;
}

COLORREF ParseColor(const char* text)
{
    if (!text) return RGB(0, 0, 0);
    const char* green = FindChar(text, ',');
    const char* blue = green ? FindChar(green + 1, ',') : nullptr;
    if (!blue) return RGB(0, 0, 0);
    return RGB(TextToInt(text) & 0xFF, TextToInt(green + 1) & 0xFF, TextToInt(blue + 1) & 0xFF);
}

BackgroundPicture* LoadPicture(HDC dc, const char* fileName, HPALETTE sharedPalette)
{
    void* block = AllocateBlock(sizeof(BackgroundPicture));
    if (!block) return nullptr;
    BackgroundPicture* picture = new (block) BackgroundPicture(fileName);
    if (g_paletteMode) {
        picture->palette = sharedPalette ? sharedPalette : fileName ? CreatePaletteFromBitmap(fileName) : nullptr;
        RealizeMainPalette(dc, picture->palette);
    }
    // A picture whose file did not load stays in use and draws nothing; the loader has logged why.
    picture->image.LoadBitmap(dc);
    return picture;
}

void SetMainPicture(HWND window, BackgroundPicture* picture, int repaint)
{
    if (!picture) return;
    g_currentPicture = picture;
    if (repaint) {
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);   // sends the paint message now, not at the next message loop
    }
}

void RealizeMainPalette(HDC dc, HPALETTE palette)
{
    if (!palette && g_currentPicture) palette = g_currentPicture->palette;
    if (!palette || !SelectPalette(dc, palette, FALSE)) return;
    if (RealizePalette(dc) != GDI_ERROR) UpdateColors(dc);
}

int ScaleFontSize(HDC dc, int size96, int logPixels)
{
    int dpi = dc ? GetDeviceCaps(dc, logPixels) : 0;
    if (dpi <= 0) return size96;
    return MulDiv(size96, dpi, 96);
}

HFONT CreateSetupFont(HDC dc, const char* faceName, int height, int width)
{
    if (!faceName || !faceName[0]) return nullptr;   // no name would enumerate every family
    FontRequest request = {height, width, nullptr};
    EnumFontFamiliesA(dc, faceName, FirstFamily, (LPARAM)&request);
    return request.font;
}
