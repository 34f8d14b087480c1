#include "disk_space.h"

#include "paths.h"
#include "setup_ids.h"
#include "runtime/format.h"

namespace {

const unsigned kTenthDivisor = 104858;

typedef BOOL(WINAPI* GetDiskFreeSpaceExProc)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);

// The part of the path the system is asked about: its root (C:\ or \\server\share\), or,
// for a path without a root, everything up to and including its first backslash.
void CopyMeasuredRoot(const char* path, char* root)
{
    lstrcpynA(root, path, MAX_PATH);
    char* end = FindRootEnd(root);
    if (!end) {
        for (char* p = root; *p; p = NextChar(p))
            if (*p == '\\') {
                end = p + 1;
                break;
            }
    }
    if (end) *end = 0;
}

// Windows NT, and Windows 95 from OSR2 (build 1001) on, have GetDiskFreeSpaceExA; before
// that only the cluster count exists.
bool HasFreeSpaceEx()
{
    OSVERSIONINFOA version;
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version)) return false;
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) return true;
    return version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && LOWORD(version.dwBuildNumber) > 1000;
}

// The free amount in bytes, or false when the drive cannot be measured.
bool MeasureFree(const char* root, unsigned long long* amount)
{
    if (HasFreeSpaceEx()) {
        HMODULE kernel = LoadLibraryA("KERNEL32.DLL");
        if (!kernel) return false;
        GetDiskFreeSpaceExProc freeSpaceEx = (GetDiskFreeSpaceExProc)(void*)GetProcAddress(kernel, "GetDiskFreeSpaceExA");
        if (!freeSpaceEx) {
            FreeLibrary(kernel);
            return false;
        }
        ULARGE_INTEGER available, total, free;
        if (!freeSpaceEx(root, &available, &total, &free)) {
            FreeLibrary(kernel);
            return false;
        }
        *amount = available.QuadPart;
        return true;   // the library stays loaded: later calls find it at once
    }
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, clusters;
    if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)) return false;
    // In 64 bits: the three factors together can pass 4 GB (the systems that take this path
    // cap them at 2 GB, but nothing here relies on that).
    *amount = (unsigned long long)freeClusters * sectorsPerCluster * bytesPerSector;
    return true;
}

}  // namespace

Megabytes ToMegabytes(unsigned bytes)
{
    Megabytes m = {bytes >> 20, (bytes & 0xFFFFF) / kTenthDivisor};
    return m;
}

void CopyDriveRoot(const char* path, char* root)
{
    root[0] = 0;
    const char* end = FindRootEnd(path);
    if (end && end - path < MAX_PATH) lstrcpynA(root, path, (int)(end - path) + 1);
}

unsigned GetFreeDiskSpace(const char* path, unsigned* high)
{
    if (high) *high = 0;
    if (!path) return 0;
    char root[MAX_PATH];
    CopyMeasuredRoot(path, root);
    unsigned long long amount = 0;
    if (!MeasureFree(root, &amount)) return 0;
    if (high) {
        *high = (unsigned)(amount >> 32);
        return (unsigned)amount;
    }
    return amount > 0xFFFFFFFFull ? 0xFFFFFFFFu : (unsigned)amount;
}

int HasFreeDiskSpace(const char* path, unsigned bytes)
{
    return GetFreeDiskSpace(path, nullptr) >= bytes;
}

int HasFreeDiskSpace64(const char* path, unsigned long long bytes)
{
    unsigned high = 0;
    unsigned low = GetFreeDiskSpace(path, &high);
    return (((unsigned long long)high << 32) | low) >= bytes;
}

Megabytes ToMegabytes64(unsigned long long bytes)
{
    unsigned long long whole = bytes >> 20;
    Megabytes m = {whole > 0xFFFFFFFFull ? 0xFFFFFFFFu : (unsigned)whole, (unsigned)((bytes & 0xFFFFF) / kTenthDivisor)};
    return m;
}

void ShowSpaceStatus(HWND browser, const char* path, unsigned needed)
{
    if (!path) return;
    char line[64];
    unsigned free = 0, high = 0;
    if (*path) {
        free = GetFreeDiskSpace(path, &high);
        if (high > 0xFFF) high = 0xFFF;   // keeps the megabytes within 32 bits
        Megabytes m = ToMegabytes(free);
        FormatText(line, sizeof line, "%u.%d MB free disk space", m.whole + high * 4096, (int)m.tenths);
    } else {
        FormatText(line, sizeof line, "??? free disk space");
    }
    SetDlgItemTextA(browser, IDC_BROWSE_FREE, line);

    if (needed == 0) return;
    if (*path && high == 0 && free < needed) {
        Megabytes m = ToMegabytes(needed - free);
        FormatText(line, sizeof line, "%u.%d MB short", m.whole, (int)m.tenths);
    } else {
        Megabytes m = ToMegabytes(needed);
        FormatText(line, sizeof line, "only %u.%d MB needed", m.whole, (int)m.tenths);
    }
    SetDlgItemTextA(browser, IDC_BROWSE_NEEDED, line);
}
