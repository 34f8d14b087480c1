#include "system_folders.h"

#include <shlobj.h>

#include "paths.h"
#include "registry.h"
#include "uninstall_engine.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace {

struct ShellFolder {
    int csidl;
    int kind;
};

// Shell folder numbers, written out: the first Windows 95 knows only some of them, and asking
// for one it lacks merely fails.
const ShellFolder kShellFolders[] = {
    {0x02, SYSTEM_FOLDER_PROGRAMS},   // the user's Start-menu programs
    {0x17, SYSTEM_FOLDER_PROGRAMS},   // the common Start-menu programs (NT)
    {0x0b, SYSTEM_FOLDER_ITSELF},     // Start menu
    {0x16, SYSTEM_FOLDER_ITSELF},     // common Start menu
    {0x07, SYSTEM_FOLDER_ITSELF},     // Startup
    {0x18, SYSTEM_FOLDER_ITSELF},     // common Startup
    {0x05, SYSTEM_FOLDER_GUARDED},    // My Documents
    {0x06, SYSTEM_FOLDER_GUARDED},    // Favorites
    {0x08, SYSTEM_FOLDER_GUARDED},    // Recent
    {0x09, SYSTEM_FOLDER_GUARDED},    // SendTo
    {0x10, SYSTEM_FOLDER_GUARDED},    // the desktop
    {0x19, SYSTEM_FOLDER_GUARDED},    // the common desktop
    {0x13, SYSTEM_FOLDER_GUARDED},    // NetHood
    {0x14, SYSTEM_FOLDER_GUARDED},    // Fonts
    {0x15, SYSTEM_FOLDER_GUARDED},    // Templates
    {0x1a, SYSTEM_FOLDER_GUARDED},    // Application Data
    {0x1b, SYSTEM_FOLDER_GUARDED},    // PrintHood
    {0x1c, SYSTEM_FOLDER_GUARDED},    // local Application Data
    {0x1f, SYSTEM_FOLDER_GUARDED},    // common Favorites
    {0x20, SYSTEM_FOLDER_GUARDED},    // Temporary Internet Files
    {0x21, SYSTEM_FOLDER_GUARDED},    // Cookies
    {0x22, SYSTEM_FOLDER_GUARDED},    // History
    {0x23, SYSTEM_FOLDER_GUARDED},    // common Application Data
    {0x27, SYSTEM_FOLDER_GUARDED},    // My Pictures
    {0x28, SYSTEM_FOLDER_GUARDED},    // the user's profile
    {0x2e, SYSTEM_FOLDER_GUARDED},    // common Documents
    {0x26, SYSTEM_FOLDER_ITSELF},     // Program Files
    {0x2b, SYSTEM_FOLDER_ITSELF},     // Common Files
};

void Add(SystemFolders* folders, const char* path, int kind)
{
    if (!path || !path[0] || folders->count >= SYSTEM_FOLDER_LIMIT) return;
    SystemFolder* folder = &folders->folders[folders->count];
    if (!NormalisePath(path, folder->path) || !folder->path[0]) return;
    // A drive root keeps its backslash; any other folder loses it, so that prefixes compare.
    if (!IsDriveRoot(folder->path)) *FindTrailingSeparators(folder->path) = 0;
    folder->kind = kind;
    ++folders->count;
}

void AddShellFolder(SystemFolders* folders, int csidl, int kind)
{
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) || !list) return;
    char path[MAX_PATH];
    if (SHGetPathFromIDListA(list, path)) Add(folders, path, kind);
    IMalloc* allocator = nullptr;
    if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator) {
        allocator->Free(list);
        allocator->Release();
    }
}

// The folder that holds a profile (Windows NT's "Profiles", Wine's "users"): itself only.
void AddParentOf(SystemFolders* folders, const char* path)
{
    char parent[MAX_PATH];
    lstrcpynA(parent, path, sizeof parent);
    char* last = FindLastSeparator(parent);
    if (!last || last == parent) return;
    *last = 0;
    if (FindRootEnd(parent) && !IsDriveRoot(parent)) Add(folders, parent, SYSTEM_FOLDER_ITSELF);
}

void AddRegistryFolder(SystemFolders* folders, const char* valueName)
{
    char* value = (char*)RegReadKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", valueName,
                                         nullptr, nullptr);
    Add(folders, value, SYSTEM_FOLDER_ITSELF);
    FreeIfNotNull(value);
}

}  // namespace

void FindSystemFolders(SystemFolders* folders)
{
    folders->count = 0;
    char path[MAX_PATH];
    UINT length = GetWindowsDirectoryA(path, sizeof path);
    if (length && length < sizeof path) Add(folders, path, SYSTEM_FOLDER_WINDOWS);
    length = GetSystemDirectoryA(path, sizeof path);
    if (length && length < sizeof path) Add(folders, path, SYSTEM_FOLDER_WINDOWS);
    length = GetTempPathA(sizeof path, path);
    if (length && length < sizeof path) Add(folders, path, SYSTEM_FOLDER_ITSELF);
    AddRegistryFolder(folders, "ProgramFilesDir");
    AddRegistryFolder(folders, "CommonFilesDir");
    for (const ShellFolder& shell : kShellFolders) AddShellFolder(folders, shell.csidl, shell.kind);
    length = GetEnvironmentVariableA("USERPROFILE", path, sizeof path);
    if (length && length < sizeof path) {
        Add(folders, path, SYSTEM_FOLDER_GUARDED);
        AddParentOf(folders, path);
    }
}

namespace {

SystemFolders g_folders;
int g_found = 0;
HANDLE g_finder = nullptr;   // the search's thread while it has not been waited for

DWORD WINAPI FindOnThread(void*)
{
    FindSystemFolders(&g_folders);
    return 0;
}

}  // namespace

void StartFindingSystemFolders()
{
    if (g_found || g_finder) return;
    DWORD id;
    g_finder = CreateThread(nullptr, 0, FindOnThread, nullptr, 0, &id);
}

const SystemFolders* CurrentSystemFolders()
{
    if (!g_found) {
        // The thread's end orders its writes before the reads here.
        if (g_finder) {
            WaitForSingleObject(g_finder, INFINITE);
            CloseHandle(g_finder);
            g_finder = nullptr;
        } else {
            FindSystemFolders(&g_folders);
        }
        g_found = 1;
    }
    return &g_folders;
}
