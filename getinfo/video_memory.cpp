#include "video_memory.h"

#include <windows.h>
#include <ddraw.h>

#include "system_library.h"

namespace {

typedef HRESULT(WINAPI* DirectDrawCreateFunction)(GUID*, IDirectDraw**, IUnknown*);

}  // namespace

int QueryVideoMemory(unsigned long* bytes)
{
    *bytes = 0;
    // From the system folder only: setup's own folder may hold anything (system_library.h).
    HMODULE library = LoadSystemLibrary("ddraw.dll");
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
