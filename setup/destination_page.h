// The destination page ("INSTALL_TO"): where the game goes, how much room it needs, the folder
// browser behind Choose, and the space checks behind Install.
#pragma once
#include <windows.h>

// End codes: 1002 Install (every check passed; g_totalBytes is set), 1008 Back, 1009 Cancel.
INT_PTR CALLBACK DestinationPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
