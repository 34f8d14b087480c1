/*
 * Every wrapper asks Function for its export by name, casts the result to the matching typedef and
 * forwards its arguments. No pointer is kept here between calls, so each wrapper makes its own
 * null check.
 */
#include "common_controls.h"

#include "system_library.h"

namespace {

const char kLibrary[] = "comctl32.dll";

// The casts below bypass type checking, so each typedef must match its export exactly, WINAPI
// included.
typedef void(WINAPI* InitFunction)(void);
typedef HIMAGELIST(WINAPI* CreateFunction)(int, int, UINT, int, int);
typedef int(WINAPI* ReplaceIconFunction)(HIMAGELIST, int, HICON);
typedef BOOL(WINAPI* DrawFunction)(HIMAGELIST, int, HDC, int, int, UINT);
typedef BOOL(WINAPI* DestroyFunction)(HIMAGELIST);

FARPROC Function(const char* name)
{
    return SystemFunction(kLibrary, name);
}

}  // namespace

int LoadCommonControls(void)
{
    InitFunction init = (InitFunction)(void*)Function("InitCommonControls");
    if (!init) return 0;
    // InitCommonControls returns nothing, so the 1 below means only that it was found and called.
    init();
    return 1;
}

HIMAGELIST CreateImageList(int width, int height, UINT flags, int initial, int grow)
{
    CreateFunction create = (CreateFunction)(void*)Function("ImageList_Create");
    return create ? create(width, height, flags, initial, grow) : NULL;
}

int AddImageListIcon(HIMAGELIST list, HICON icon)
{
    // ImageList_AddIcon is a macro of ImageList_ReplaceIcon with the index -1.
    ReplaceIconFunction replace = (ReplaceIconFunction)(void*)Function("ImageList_ReplaceIcon");
    // Index -1 appends the icon instead of replacing an image; a failed append also gives -1.
    return replace && list ? replace(list, -1, icon) : -1;
}

BOOL DrawImageListImage(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style)
{
    DrawFunction draw = (DrawFunction)(void*)Function("ImageList_Draw");
    return draw && list ? draw(list, index, dc, x, y, style) : FALSE;
}

void DestroyImageList(HIMAGELIST list)
{
    DestroyFunction destroy = (DestroyFunction)(void*)Function("ImageList_Destroy");
    // A null list is skipped, so cleanup may follow a failed CreateImageList.
    if (destroy && list) destroy(list);
}
