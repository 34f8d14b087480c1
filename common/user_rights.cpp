#include "user_rights.h"

#include <windows.h>

#include "paths.h"

namespace {

// The token functions are looked up at run time: the advapi32 of Windows 95 lacks some of them.
typedef BOOL(WINAPI* OpenTokenFunction)(HANDLE, DWORD, PHANDLE);
typedef BOOL(WINAPI* TokenInformationFunction)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD);
typedef BOOL(WINAPI* AllocateSidFunction)(PSID_IDENTIFIER_AUTHORITY, BYTE, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                                          DWORD, DWORD, PSID*);
typedef BOOL(WINAPI* EqualSidFunction)(PSID, PSID);
typedef PVOID(WINAPI* FreeSidFunction)(PSID);

struct TokenFunctions {
    OpenTokenFunction openToken;
    TokenInformationFunction information;
    AllocateSidFunction allocateSid;
    EqualSidFunction equalSid;
    FreeSidFunction freeSid;
};

int FindTokenFunctions(TokenFunctions* f)
{
    HMODULE advapi = GetModuleHandleA("ADVAPI32.DLL");
    if (!advapi) return 0;
    f->openToken = (OpenTokenFunction)(void*)GetProcAddress(advapi, "OpenProcessToken");
    f->information = (TokenInformationFunction)(void*)GetProcAddress(advapi, "GetTokenInformation");
    f->allocateSid = (AllocateSidFunction)(void*)GetProcAddress(advapi, "AllocateAndInitializeSid");
    f->equalSid = (EqualSidFunction)(void*)GetProcAddress(advapi, "EqualSid");
    f->freeSid = (FreeSidFunction)(void*)GetProcAddress(advapi, "FreeSid");
    return f->openToken && f->information && f->allocateSid && f->equalSid && f->freeSid;
}

// Whether the groups hold the SID enabled and not for deny only.
int HoldsEnabled(const TokenFunctions& f, const TOKEN_GROUPS* groups, PSID sid)
{
    const DWORD kDenyOnly = 0x10;   // SE_GROUP_USE_FOR_DENY_ONLY
    for (DWORD i = 0; i < groups->GroupCount; ++i) {
        const SID_AND_ATTRIBUTES& group = groups->Groups[i];
        if (f.equalSid(group.Sid, sid) && (group.Attributes & SE_GROUP_ENABLED) && !(group.Attributes & kDenyOnly))
            return 1;
    }
    return 0;
}

}  // namespace

int IsAdministrator(void)
{
    TokenFunctions f;
    if (GetPlatformId() != VER_PLATFORM_WIN32_NT || !FindTokenFunctions(&f)) return 0;
    HANDLE token = NULL;
    if (!f.openToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return 0;
    int result = 0;
    DWORD size = 0;
    f.information(token, TokenGroups, NULL, 0, &size);
    TOKEN_GROUPS* groups = size ? (TOKEN_GROUPS*)HeapAlloc(GetProcessHeap(), 0, size) : NULL;
    SID_IDENTIFIER_AUTHORITY ntAuthority = {SECURITY_NT_AUTHORITY};
    PSID administrators = NULL;
    if (groups && f.information(token, TokenGroups, groups, size, &size) &&
        f.allocateSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                      &administrators)) {
        result = HoldsEnabled(f, groups, administrators);
        f.freeSid(administrators);
    }
    if (groups) HeapFree(GetProcessHeap(), 0, groups);
    CloseHandle(token);
    return result;
}
