/*
 * Only the memory query measures anything, cutting the byte count down to whole megabytes; the
 * speed and video memory answers are constants.
 */
#include "getinfo.h"

#include <windows.h>
#include <stdio.h>

GETINFO_API int __stdcall GetProcessorSpeed() { return 0; }

GETINFO_API void __stdcall GetMemory(char* text)
{
    MEMORYSTATUS status;
    status.dwLength = sizeof status;
    GlobalMemoryStatus(&status);
    snprintf(text, GETINFO_TEXT_SIZE, "%lu", (unsigned long)(status.dwTotalPhys >> 20));
}

GETINFO_API void __stdcall FindVideoMemory(char* text) { snprintf(text, GETINFO_TEXT_SIZE, "Not Detected"); }
