/*
 * Reads the physical memory size in bytes and turns such a count into megabytes in 4 MB steps.
 */
#include "physical_memory.h"

#include <windows.h>

namespace {

// MEMORYSTATUSEX, which the Windows 95 and NT 4 headers do not know.
struct MemoryStatusEx {
    DWORD length;
    DWORD memoryLoad;
    unsigned long long totalPhys, availPhys, totalPageFile, availPageFile, totalVirtual, availVirtual,
        availExtendedVirtual;
};
typedef BOOL(WINAPI* MemoryStatusExFunction)(MemoryStatusEx*);

const unsigned kStepShift = 22;   // 4 MB

}  // namespace

unsigned long long TotalPhysicalBytes()
{
    HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    MemoryStatusExFunction statusEx =
        kernel ? (MemoryStatusExFunction)(void*)GetProcAddress(kernel, "GlobalMemoryStatusEx") : nullptr;
    if (statusEx) {
        MemoryStatusEx status = {};
        status.length = sizeof status;
        // A failed call or a zero total falls through to the older query below.
        if (statusEx(&status) && status.totalPhys) return status.totalPhys;
    }
    MEMORYSTATUS status = {};
    status.dwLength = sizeof status;
    GlobalMemoryStatus(&status);
    return status.dwTotalPhys;
}

int MegabytesOfMemory(unsigned long long bytes)
{
    // A remainder adds one step: 133693440 bytes (127.5 MB) are 31 full steps and a rest, so 32
    // steps or 128 MB.
    unsigned long long steps = (bytes >> kStepShift) + ((bytes & ((1ull << kStepShift) - 1)) != 0);
    // Tested before multiplying, so that steps * 4 cannot overflow an int.
    if (steps > 0x7FFFFFFF / 4) return 0x7FFFFFFF;
    return (int)steps * 4;
}
