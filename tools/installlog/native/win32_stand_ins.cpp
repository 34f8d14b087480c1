// The Win32 file and time calls of the install log code, for the Linux build of the log tool.
#include <windows.h>

#include <stdio.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

// Opens for update when write access is asked for, otherwise for reading. Neither mode creates a
// missing file or empties an existing one. A failed fopen gives INVALID_HANDLE_VALUE, not null,
// since that is what callers of CreateFileA compare with.
HANDLE CreateFileA(const char* path, DWORD access, DWORD, void*, DWORD, DWORD, HANDLE)
{
    // Only existing files are opened, as OPEN_EXISTING does.
    FILE* stream = fopen(path, (access & GENERIC_WRITE) ? "r+b" : "rb");
    return stream ? (HANDLE)stream : INVALID_HANDLE_VALUE;
}

// A short read at the end of the file counts as success, as in Win32: asking for 100 bytes with 40
// left returns true with *read = 40. Only a stream error makes it fail.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read, void*)
{
    size_t got = fread(buffer, 1, count, (FILE*)file);
    if (read) *read = (DWORD)got;
    return got == count || !ferror((FILE*)file);
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written, void*)
{
    // The flush hands the data to the system at once, so a full disk is reported by this call and
    // not later by CloseHandle.
    size_t put = fwrite(buffer, 1, count, (FILE*)file);
    if (written) *written = (DWORD)put;
    return put == count && fflush((FILE*)file) == 0;
}

// Moves from the start of the file whatever the method argument says, so callers must pass
// FILE_BEGIN offsets. With distanceHigh the two halves form one 64-bit offset: high 1 and low 0 is
// 4294967296. Without it, distance is taken as a signed 32-bit value.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD)
{
    long long offset = distanceHigh ? ((long long)*distanceHigh << 32) | (DWORD)distance : distance;
    if (fseeko((FILE*)file, (off_t)offset, SEEK_SET) != 0) return 0xFFFFFFFFu;
    if (distanceHigh) *distanceHigh = (LONG)(offset >> 32);
    return (DWORD)offset;
}

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh)
{
    FILE* stream = (FILE*)file;
    // The size is found by seeking to the end, so the position is kept and put back for the next
    // read or write.
    off_t here = ftello(stream);
    if (fseeko(stream, 0, SEEK_END) != 0) return 0xFFFFFFFFu;
    off_t size = ftello(stream);
    fseeko(stream, here, SEEK_SET);
    if (sizeHigh) *sizeHigh = (DWORD)((unsigned long long)size >> 32);
    return (DWORD)size;
}

BOOL CloseHandle(HANDLE handle)
{
    return fclose((FILE*)handle) == 0;
}

void GetSystemTime(SYSTEMTIME* time)
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    time_t seconds = now.tv_sec;
    struct tm utc;
    gmtime_r(&seconds, &utc);
    time->wYear = (WORD)(utc.tm_year + 1900);
    time->wMonth = (WORD)(utc.tm_mon + 1);
    time->wDayOfWeek = (WORD)utc.tm_wday;
    time->wDay = (WORD)utc.tm_mday;
    time->wHour = (WORD)utc.tm_hour;
    time->wMinute = (WORD)utc.tm_min;
    time->wSecond = (WORD)utc.tm_sec;
    time->wMilliseconds = (WORD)(now.tv_usec / 1000);
}

// Counts 100-nanosecond ticks since 1601. For 1 January 1970, 00:00, timegm gives 0 and the result
// is 11644473600 * 10000000 = 116444736000000000. The day of the week is not used.
BOOL SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* fileTime)
{
    struct tm utc;
    memset(&utc, 0, sizeof utc);
    utc.tm_year = time->wYear - 1900;
    utc.tm_mon = time->wMonth - 1;
    utc.tm_mday = time->wDay;
    utc.tm_hour = time->wHour;
    utc.tm_min = time->wMinute;
    utc.tm_sec = time->wSecond;
    // 11644473600 seconds lie between 1 January 1601 and 1 January 1970.
    unsigned long long seconds = (unsigned long long)timegm(&utc) + 11644473600ull;
    unsigned long long ticks = seconds * 10000000ull + time->wMilliseconds * 10000ull;
    fileTime->dwLowDateTime = (DWORD)ticks;
    fileTime->dwHighDateTime = (DWORD)(ticks >> 32);
    return 1;
}

BOOL LockFile(HANDLE, DWORD, DWORD, DWORD, DWORD)
{
    return 1;
}

BOOL UnlockFile(HANDLE, DWORD, DWORD, DWORD, DWORD)
{
    return 1;
}

// Returns at once, so loops that pause between attempts run on without delay.
void Sleep(DWORD)
{
}

DWORD GetTickCount()
{
    return 0;
}
