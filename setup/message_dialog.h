// The small modal dialog that serves most pages and every warning of setup (a caption, a text
// and one or two buttons, filled in from the string table), and the placement every dialog of
// setup gets from the string table's two percentages.
#pragma once
#include <windows.h>

// Runs the named template modally over the owner. Returns the identifier of the button that
// closed it (1018 first, 1019 second), or -1 when the dialog cannot be created. A null button
// label leaves the template's label.
INT_PTR ShowMessageDialog(const char* templateName, HWND owner, const char* text, const char* caption,
                          const char* firstButton, const char* secondButton);
// The same, calling beforeFirstCloses when the first button is pressed, before the dialog
// closes (so that the page it leads to may already be up when it goes).
INT_PTR ShowMessageDialog(const char* templateName, HWND owner, const char* text, const char* caption,
                          const char* firstButton, const char* secondButton, void (*beforeFirstCloses)());

// Moves the window to xPercent and yPercent of the room the screen leaves around it, kept
// on the screen and shrunk to it when larger.
void PlaceDialog(HWND window, int xPercent, int yPercent);

// PlaceDialog with the string table's szDLG_xPercent and szDLG_yPercent, as every page does.
void PlacePage(HWND window);

// Gives the dialog font (g_hFont) to the listed controls, without redrawing them.
void SetControlsFont(HWND dialog, const int* ids, int count);
