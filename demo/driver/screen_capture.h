// Copies what the screen shows into PNG files: the whole screen, a rectangle of it or one
// window. It reads the screen's device context, so it sees exactly what is drawn there
// (under Xvfb too, through Wine's X11 driver), whichever process drew it.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

// The whole primary screen.
RECT ScreenRect();

// The screen's pixels inside the area (cut to the screen) as RGB rows, top to bottom;
// false when nothing of it is on the screen or the screen cannot be read.
bool CaptureScreenArea(RECT area, int* width, int* height, std::vector<unsigned char>* rgb);

// The screen rectangle of a window with its frame, or of only its inside, cut to the screen.
RECT WindowArea(HWND window, bool clientOnly = false);

// Writes the area of the screen to a PNG file; false (with a line on stderr) on failure.
bool SaveScreenArea(const std::string& file, RECT area);
// A window with its frame, or only its inside.
bool SaveWindow(const std::string& file, HWND window, bool clientOnly = false);
