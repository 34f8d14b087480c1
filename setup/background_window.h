// The full-screen window behind every page of the wizard: the background colour, the title
// picture placed by the string table, its palette on 256-colour displays, and the dialog font.
#pragma once
#include <windows.h>

struct BackgroundPicture;

extern HDC g_hdcMain;                        // the background window's device context, kept for the run
extern BackgroundPicture* g_pictureMain;     // from szBMP
extern BackgroundPicture* g_pictureEreg;     // from szEregBMP, shown with the registration page

// Registers the window class "<szAppName> Setup Program", creates the window over the whole
// screen, shows and paints it. Null when the class or the window cannot be made.
HWND CreateMainWindow(HINSTANCE instance);

// Makes the picture the one the window paints (a null picture changes nothing); with repaint
// set the window is painted anew before the call returns.
void SetMainPicture(HWND window, BackgroundPicture* picture, int repaint);

// The first installed font family of that face name, with the given height and width and a
// normal weight; null when no family has that name.
HFONT CreateSetupFont(HDC dc, const char* faceName, int height, int width);
