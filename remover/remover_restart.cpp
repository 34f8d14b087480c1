/*
 * Asks for a reboot in two steps, the privilege first and the request second. Failures in the
 * privilege step are passed over silently, so the result of ExitWindowsEx alone tells whether the
 * request was accepted.
 */
#include "remover_restart.h"

#include <windows.h>

#include "paths.h"

namespace {

typedef BOOL(WINAPI* OpenProcessTokenFn)(HANDLE, DWORD, PHANDLE);
typedef BOOL(WINAPI* LookupPrivilegeValueFn)(LPCSTR, LPCSTR, PLUID);
typedef BOOL(WINAPI* AdjustTokenPrivilegesFn)(HANDLE, BOOL, PTOKEN_PRIVILEGES, DWORD, PTOKEN_PRIVILEGES, PDWORD);

// The token functions are looked up at run time: Windows 95 has no security to adjust.
void EnableShutdownPrivilege()
{
    HMODULE advapi = LoadLibraryA("ADVAPI32.DLL");
    if (!advapi) return;
    OpenProcessTokenFn openToken = (OpenProcessTokenFn)(void*)GetProcAddress(advapi, "OpenProcessToken");
    LookupPrivilegeValueFn lookup = (LookupPrivilegeValueFn)(void*)GetProcAddress(advapi, "LookupPrivilegeValueA");
    AdjustTokenPrivilegesFn adjust = (AdjustTokenPrivilegesFn)(void*)GetProcAddress(advapi, "AdjustTokenPrivileges");
    HANDLE token;
    if (openToken && lookup && adjust &&
        openToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        TOKEN_PRIVILEGES privileges = {};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        // The number behind a privilege name can differ from one system start to the next, so it
        // is looked up by name.
        if (lookup(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid))
            adjust(token, FALSE, &privileges, 0, nullptr, nullptr);
        CloseHandle(token);
    }
    FreeLibrary(advapi);
}

}  // namespace

int RequestSystemRestart()
{
    if (GetPlatformId() == PLATFORM_NT) EnableShutdownPrivilege();
    // Without a force flag, running programs can still refuse to close; success means only that
    // the shutdown has begun.
    return ExitWindowsEx(EWX_REBOOT, 0) ? 1 : 0;
}
