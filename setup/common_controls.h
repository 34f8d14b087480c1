// The common controls library (the folder browser's tree view and its image list), loaded at
// run time from the system folder: a later Windows would otherwise look for comctl32.dll in
// setup's own folder first (see common/system_library.h).
#pragma once
#include <windows.h>
#include <commctrl.h>

// Loads the library, which registers the tree view's window class; 0 when it cannot be loaded.
int LoadCommonControls(void);

// The image list functions the folder browser uses; each does nothing (null, -1, FALSE) when
// the library could not be loaded.
HIMAGELIST CreateImageList(int width, int height, UINT flags, int initial, int grow);
int AddImageListIcon(HIMAGELIST list, HICON icon);
BOOL DrawImageListImage(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
void DestroyImageList(HIMAGELIST list);
