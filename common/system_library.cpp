#include "system_library.h"

// The search flags of SetDefaultDllDirectories (older headers lack them).
static const DWORD kSearchSystem32 = 0x00000800;   // LOAD_LIBRARY_SEARCH_SYSTEM32

void RestrictLibrarySearch(void)
{
    // Looked up at run time: Windows 95, 98, NT 4 and 2000 have neither function.
    HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    if (!kernel) return;
    typedef BOOL(WINAPI * DefaultDirectoriesFunction)(DWORD);
    typedef BOOL(WINAPI * DllDirectoryFunction)(LPCSTR);
    DefaultDirectoriesFunction setDefault =
        (DefaultDirectoriesFunction)(void*)GetProcAddress(kernel, "SetDefaultDllDirectories");
    DllDirectoryFunction setDirectory = (DllDirectoryFunction)(void*)GetProcAddress(kernel, "SetDllDirectoryA");
    if (setDefault) setDefault(kSearchSystem32);
    // An empty text takes the current folder out of the search of LoadLibrary.
    if (setDirectory) setDirectory("");
}

HMODULE LoadSystemLibrary(const char* name)
{
    char path[MAX_PATH];
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    if (!name || length == 0 || length >= MAX_PATH || length + 1 + (UINT)lstrlenA(name) >= MAX_PATH) return NULL;
    path[length++] = '\\';   // the system folder is never a drive's root
    lstrcpyA(path + length, name);
    // A missing library must not bring up the system's "file not found" box on Windows 95.
    UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryA(path);
    SetErrorMode(errorMode);
    return library;
}

FARPROC SystemFunction(const char* library, const char* function)
{
    HMODULE module = LoadSystemLibrary(library);
    return module ? GetProcAddress(module, function) : NULL;
}
