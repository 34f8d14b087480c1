// Free disk space: the measurement (with the Windows 95 rule for which system call to trust),
// the megabyte texts every space message of setup shows, and the two space lines of the
// folder browser.
#pragma once
#include <windows.h>

// A byte count as setup shows it: whole megabytes and a tenths digit (0 to 9).
struct Megabytes {
    unsigned whole;
    unsigned tenths;
};

// whole = bytes >> 20; tenths = the low 20 bits / 104858 (a little more than a tenth of a
// megabyte, so the digit never reaches 10).
Megabytes ToMegabytes(unsigned bytes);

// Free bytes available to the caller on the drive of the path: the low 32 bits, and the high
// 32 bits through high when given. Without high, an amount beyond 32 bits gives 0xFFFFFFFF.
// Any failure gives 0 (and a high part of 0).
unsigned GetFreeDiskSpace(const char* path, unsigned* high);

// Copies the path's drive root (C:\ or \\server\share\) into root (MAX_PATH bytes); "" when
// the path has none.
void CopyDriveRoot(const char* path, char* root);

// True when the drive of the path has at least bytes free (GetFreeDiskSpace without high).
int HasFreeDiskSpace(const char* path, unsigned bytes);

// The same for a sum that may pass 4 GB (the game and its swap space): the whole free amount
// is compared, high part included.
int HasFreeDiskSpace64(const char* path, unsigned long long bytes);
// ToMegabytes of a 64-bit count; whole megabytes beyond 32 bits are held at the largest.
Megabytes ToMegabytes64(unsigned long long bytes);

// The folder browser's space lines: free space of the path's drive (or "??? free disk space"
// for an empty path) and, when needed is not 0, how much is short or needed. A null path
// changes nothing.
void ShowSpaceStatus(HWND browser, const char* path, unsigned needed);
