#include "runtime_probes.h"

#include <windows.h>
#include <initguid.h>
#include <ddraw.h>
#include <d3d.h>

#include "directx_version.h"
#include "system_library.h"

namespace {

typedef HRESULT(WINAPI* DirectDrawCreateFunction)(GUID*, IDirectDraw**, IUnknown*);

// The runtime's libraries are taken from the system folder, where DirectX puts them: setup's
// own folder may hold anything (system_library.h).
int HasExport(const char* libraryName, const char* function)
{
    HMODULE library = LoadSystemLibrary(libraryName);
    if (!library) return 0;
    int found = GetProcAddress(library, function) != nullptr;
    FreeLibrary(library);
    return found;
}

int HasLibrary(const char* name)
{
    HMODULE library = LoadSystemLibrary(name);
    if (library) FreeLibrary(library);
    return library != nullptr;
}

int HasInterface(IDirectDraw* directDraw, REFIID id)
{
    IUnknown* other = nullptr;
    // A successful QueryInterface adds a reference, which is released at once: only the answer
    // matters.
    if (FAILED(directDraw->QueryInterface(id, (void**)&other)) || !other) return 0;
    other->Release();
    return 1;
}

// The DirectDraw marks: 0 without DirectDraw, else 1.0 up to 7.0.
unsigned ProbeDirectDraw()
{
    HMODULE library = LoadSystemLibrary("ddraw.dll");
    if (!library) return 0;
    unsigned version = 0;
    DirectDrawCreateFunction create = (DirectDrawCreateFunction)(void*)GetProcAddress(library, "DirectDrawCreate");
    if (create) {
        version = DirectXVersion(1, 0);
        IDirectDraw* directDraw = nullptr;
        if (SUCCEEDED(create(nullptr, &directDraw, nullptr)) && directDraw) {
            if (HasInterface(directDraw, IID_IDirectDraw2)) version = DirectXVersion(2, 0);
            if (HasInterface(directDraw, IID_IDirect3D2)) version = DirectXVersion(5, 0);
            if (HasInterface(directDraw, IID_IDirectDraw4)) version = DirectXVersion(6, 0);
            directDraw->Release();
        }
        if (GetProcAddress(library, "DirectDrawCreateEx")) version = DirectXVersion(7, 0);
    }
    FreeLibrary(library);
    return version;
}

unsigned Highest(unsigned a, unsigned b) { return a > b ? a : b; }

}  // namespace

unsigned ProbeRuntimeVersion()
{
    if (HasExport("d3d9.dll", "Direct3DCreate9")) return DirectXVersion(9, 0);
    if (HasExport("d3d8.dll", "Direct3DCreate8")) return DirectXVersion(8, 0);
    unsigned version = ProbeDirectDraw();
    if (version >= DirectXVersion(7, 0)) return version;
    // Highest keeps an older mark from lowering the answer: from 6.0 (1536), dmusic.dll raises it
    // to 6.1 (1537), and the 5.0 and 3.0 marks then change nothing.
    if (HasLibrary("dmusic.dll")) version = Highest(version, DirectXVersion(6, 1));
    if (HasExport("dsound.dll", "DirectSoundCaptureCreate")) version = Highest(version, DirectXVersion(5, 0));
    if (HasExport("dinput.dll", "DirectInputCreateA")) version = Highest(version, DirectXVersion(3, 0));
    return version;
}
