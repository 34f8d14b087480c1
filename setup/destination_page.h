// The destination page ("INSTALL_TO"): where the game goes, how much room it needs, the folder
// browser behind Choose, and the space checks behind Install.
#pragma once
#include <windows.h>

// End codes: 1002 Install (every check passed; g_totalBytes is set), 1008 Back, 1009 Cancel.
INT_PTR CALLBACK DestinationPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The page's sizes, taken when the page procedure first gets a message and kept for the rest
// of the process: the bytes the installation needs (the counting run, 0xFFFFFFFF when it
// failed; counted again after every folder change) and the swap space wanted on the
// destination drive and on the temporary folder's drive (szGameSwapSpace, szTempSwapSpace).
extern unsigned g_neededBytes;
extern int g_gameSwapBytes;
extern int g_tempSwapBytes;
