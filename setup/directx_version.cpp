#include "directx_version.h"

#include <windows.h>

unsigned GetDirectXVersion()
{
    // Loaded by name: the library search finds the copy beside setup on the medium first.
    HMODULE library = LoadLibraryA("dxver.dll");
    if (!library) return 0;
    typedef DWORD(WINAPI * VersionFunction)(DWORD);
    VersionFunction query = (VersionFunction)(void*)GetProcAddress(library, "MicrosoftDirectXInstalled2");
    unsigned version = query ? (unsigned)query(0) : 0;
    FreeLibrary(library);
    return version;
}
