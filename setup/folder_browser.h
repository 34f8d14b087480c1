// The folder browser behind the destination page's Choose button ("CHOOSE_DESTINATION"): an
// edit box with the candidate folder, a drive list with icons and names, a folder tree that
// is rebuilt around the current folder on every expansion, and two lines with the drive's
// free space and what the installation needs or lacks. Its texts are built in (English).
#pragma once
#include <windows.h>

// Rebuild the tree around the current folder; posted to the browser, the tree's handle as
// first parameter.
enum { WM_BROWSE_REBUILD = WM_USER + 1 };

// Runs the browser modally over the owner, starting at initialPath ("c:\" when null) and
// showing neededBytes in the space line. Returns a new 260-byte block with the edit box's
// text (OK), or null (Cancel, Escape, or a browser that could not open). The caller frees it.
char* ChooseDestination(HINSTANCE instance, HWND owner, const char* initialPath, unsigned neededBytes);

// Puts the path into the browser's edit box and updates the space lines; removable and CD-ROM
// drives are measured only once their drive item is open in the tree. A null path does nothing.
void ShowSelectedPath(HWND browser, const char* path, unsigned needed);
