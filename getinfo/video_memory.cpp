#include "video_memory.h"

#include <windows.h>
#include <ddraw.h>

namespace {

typedef HRESULT(WINAPI* DirectDrawCreateFunction)(GUID*, IDirectDraw**, IUnknown*);

}  // namespace

int QueryVideoMemory(unsigned long* bytes)
{
    *bytes = 0;
    // A missing library must not bring up the system's "file not found" box on Windows 95.
    UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryA("ddraw.dll");
    SetErrorMode(errorMode);
    if (!library) return 0;
    int found = 0;
    DirectDrawCreateFunction create = (DirectDrawCreateFunction)(void*)GetProcAddress(library, "DirectDrawCreate");
    IDirectDraw* directDraw = nullptr;
    if (create && SUCCEEDED(create(nullptr, &directDraw, nullptr)) && directDraw) {
        // The DirectX 3 layout: every runtime from DirectX 3 on accepts it.
        DDCAPS_DX3 caps;
        ZeroMemory(&caps, sizeof caps);
        caps.dwSize = sizeof caps;
        if (SUCCEEDED(directDraw->GetCaps((DDCAPS*)&caps, nullptr))) {
            *bytes = caps.dwVidMemTotal;
            found = 1;
        }
        directDraw->Release();
    }
    FreeLibrary(library);
    return found;
}

int MegabytesOfVideoMemory(unsigned long bytes)
{
    return (int)(bytes >> 20) + ((bytes & 0xFFFFF) != 0);
}
