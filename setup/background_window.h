// The full-screen window behind every page of the wizard: the background colour, the title
// picture placed by the string table, its palette on 256-colour displays, and the dialog font.
#pragma once
#include <windows.h>
#include "bitmap_image.h"

// One picture the window can show.
struct BackgroundPicture {
    HPALETTE palette;      // from szBMP's colour table, in palette mode only; else null
    CBitmapImage image;    // draws nothing when its file could not be loaded

    explicit BackgroundPicture(const char* fileName) : palette(), image(fileName) {}
};

extern int g_paletteMode;                    // 1 on an 8-bit palette display, decided at creation
extern HDC g_hdcMain;                        // the background window's device context, kept for the run
extern BackgroundPicture* g_pictureMain;     // from szBMP
extern BackgroundPicture* g_pictureEreg;     // from szEregBMP, shown with the registration page
extern BackgroundPicture* g_currentPicture;  // what painting draws; null until the window exists

// Registers the window class "<szAppName> Setup Program", creates the window over the whole
// screen, shows and paints it. Null when the class or the window cannot be made.
HWND CreateMainWindow(HINSTANCE instance);

// "red,green,blue" in decimal, only the low 8 bits of each counting; a null text or one with
// fewer than two commas is black. Anything after the blue number is ignored.
COLORREF ParseColor(const char* text);

// A new picture of the bitmap file, loaded against the device context. In palette mode it
// takes the shared palette, or builds its own from the file when that is null. The picture
// is returned even when the file cannot be loaded (it then draws nothing); null only when
// memory runs out.
BackgroundPicture* LoadPicture(HDC dc, const char* fileName, HPALETTE sharedPalette);

// Makes the picture the one the window paints (a null picture changes nothing); with repaint
// set the window is painted anew before the call returns.
void SetMainPicture(HWND window, BackgroundPicture* picture, int repaint);

// Selects the palette (null: the current picture's) into the device context as a foreground
// palette, realizes it and updates the context's colours to it.
void RealizeMainPalette(HDC dc, HPALETTE palette);

// The first installed font family of that face name, with the given height and width and a
// normal weight; null when no family has that name.
HFONT CreateSetupFont(HDC dc, const char* faceName, int height, int width);

// A font size of the string table (szFontHeight, szFontWidth: pixels of a screen of 96 dots per
// inch) for the screen of the device context, so that the pages' text keeps its proportions to
// the dialogs, which grow with the screen's logical DPI. logPixels is LOGPIXELSY for a height,
// LOGPIXELSX for a width; 0 (the face's own width) stays 0.
int ScaleFontSize(HDC dc, int size96, int logPixels);
