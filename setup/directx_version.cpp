#include "directx_version.h"

#include <windows.h>

#include "paths.h"
#include "setup_dir.h"

unsigned GetDirectXVersion()
{
    // The copy beside setup on the medium, by its full path: the library search is limited to
    // the system folder (system_library.h), and a library of that name elsewhere is not ours.
    static const char kName[] = "dxver.dll";
    char path[MAX_PATH];
    if (lstrlenA(g_setupDir) + 1 + (int)sizeof kName > MAX_PATH) return 0;
    lstrcpyA(path, g_setupDir);
    if (!IsDriveRoot(g_setupDir)) lstrcatA(path, "\\");   // a drive root keeps its one separator
    lstrcatA(path, kName);
    UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryA(path);
    SetErrorMode(errorMode);
    if (!library) return 0;
    typedef DWORD(WINAPI * VersionFunction)(DWORD);
    VersionFunction query = (VersionFunction)(void*)GetProcAddress(library, "MicrosoftDirectXInstalled2");
    unsigned version = query ? (unsigned)query(0) : 0;
    FreeLibrary(library);
    return version;
}
