// Stand-in for <windows.h> in the Linux fuzz build of the install log reader and the uninstall
// engine. Files are opened and read through the log tool's stand-ins (stdio streams); what the
// engine asks of the file system, the registry, the code page and the system is answered by
// the fuzz target's model of a small machine (fake_system.cpp).
#pragma once
#include "../../../tools/installlog/native/windows.h"

#include <strings.h>

typedef unsigned short WCHAR;
typedef unsigned int UINT;
typedef void* HKEY;

#define TRUE 1
#define FALSE 0
#define CP_ACP 0u
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_NO_MORE_ITEMS 259L
#define FILE_ATTRIBUTE_READONLY 0x01u
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define KEY_ALL_ACCESS 0xF003Fu
#define KEY_QUERY_VALUE 0x0001u
#define REG_OPTION_NON_VOLATILE 0u
#define REG_DWORD 4u
#define REG_MULTI_SZ 7u

#define HKEY_CLASSES_ROOT ((HKEY)(ptrdiff_t)0x80000000)
#define HKEY_CURRENT_USER ((HKEY)(ptrdiff_t)0x80000001)
#define HKEY_LOCAL_MACHINE ((HKEY)(ptrdiff_t)0x80000002)
#define HKEY_USERS ((HKEY)(ptrdiff_t)0x80000003)
#define HKEY_CURRENT_CONFIG ((HKEY)(ptrdiff_t)0x80000005)
#define HKEY_DYN_DATA ((HKEY)(ptrdiff_t)0x80000006)

#define _stricmp strcasecmp
#define _strnicmp strncasecmp

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime, ftLastAccessTime, ftLastWriteTime;
    DWORD nFileSizeHigh, nFileSizeLow;
    DWORD dwReserved0, dwReserved1;
    char cFileName[MAX_PATH];
    char cAlternateFileName[14];
};

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize, dwMajorVersion, dwMinorVersion, dwBuildNumber, dwPlatformId;
    char szCSDVersion[128];
};

// Code page.
BOOL IsDBCSLeadByte(BYTE c);
DWORD CharLowerBuffA(char* text, DWORD length);
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int length, WCHAR* wide, int wideLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* wide, int wideLength, char* text, int length,
                        const char* defaultChar, BOOL* usedDefault);

// System.
DWORD GetLastError();
void SetLastError(DWORD error);
DWORD TlsAlloc();
void* TlsGetValue(DWORD slot);
BOOL TlsSetValue(DWORD slot, void* value);
BOOL GetVersionExA(OSVERSIONINFOA* info);

// File system (opening and reading files: the log tool's stand-ins).
DWORD GetFileAttributesA(const char* path);
BOOL SetFileAttributesA(const char* path, DWORD attributes);
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* found);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* found);
BOOL FindClose(HANDLE search);
BOOL DeleteFileA(const char* path);
BOOL RemoveDirectoryA(const char* path);
UINT GetDriveTypeA(const char* root);
BOOL GetDiskFreeSpaceA(const char* root, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters,
                       DWORD* totalClusters);

// Registry.
LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, DWORD access, HKEY* result);
LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, char* keyClass, DWORD options, DWORD access,
                     void* security, HKEY* result, DWORD* disposition);
LONG RegCloseKey(HKEY key);
LONG RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValueA(HKEY key, const char* name);
LONG RegDeleteKeyA(HKEY key, const char* subKey);
LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD* reserved, char* keyClass,
                   DWORD* classLength, FILETIME* written);
LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD* reserved, DWORD* type, BYTE* data,
                   DWORD* dataLength);
