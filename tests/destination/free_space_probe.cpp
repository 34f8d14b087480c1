// Measures free space as setup does, in a process of its own so that the test can run it
// under another Windows version setting: free_space_probe PATH OUTFILE writes
// "platform build low high capped".
#include <windows.h>
#include <stdio.h>
#include "disk_space.h"

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    OSVERSIONINFOA version;
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    unsigned high = 0;
    unsigned low = GetFreeDiskSpace(argv[1], &high);
    unsigned capped = GetFreeDiskSpace(argv[1], nullptr);
    FILE* out = fopen(argv[2], "w");
    if (!out) return 1;
    fprintf(out, "%lu %u %u %u %u", version.dwPlatformId, (unsigned)LOWORD(version.dwBuildNumber), low, high, capped);
    fclose(out);
    return 0;
}
