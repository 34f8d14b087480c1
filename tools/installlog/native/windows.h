// Stand-in for <windows.h> in the Linux build of the log tool: the few types and calls that the
// install log code uses, backed by stdio and the C library (see win32_stand_ins.cpp).
#pragma once
#include <stddef.h>

typedef void* HANDLE;
typedef unsigned int DWORD;
typedef int LONG;
typedef int BOOL;
typedef unsigned short WORD;
typedef unsigned char BYTE;

#define MAX_PATH 260
#define INVALID_HANDLE_VALUE ((HANDLE)(ptrdiff_t)-1)
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 1u
#define FILE_SHARE_WRITE 2u
#define OPEN_EXISTING 3u
#define FILE_ATTRIBUTE_NORMAL 0x80u
#define FILE_BEGIN 0u

struct SYSTEMTIME {
    WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
struct FILETIME {
    DWORD dwLowDateTime, dwHighDateTime;
};

// Files: a HANDLE is a stdio stream; sharing and attributes are ignored.
HANDLE CreateFileA(const char* path, DWORD access, DWORD share, void* security, DWORD disposition,
                   DWORD attributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written, void* overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
BOOL CloseHandle(HANDLE handle);
// Byte-range locks: the tool is the only writer of the files it opens, so every lock is granted.
BOOL LockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh);
BOOL UnlockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh);
void Sleep(DWORD milliseconds);
DWORD GetTickCount();

// Time: UTC from the C library, converted like the system does.
void GetSystemTime(SYSTEMTIME* time);
BOOL SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* fileTime);
