// The system information library beside setup on the medium: processor speed, physical memory
// and video memory, for the system requirements page. Every text buffer is 260 bytes and is
// always written, with a decimal number or "Not Detected".
#pragma once

#ifdef GETINFO_BUILD
#define GETINFO_API extern "C" __declspec(dllexport)
#else
#define GETINFO_API extern "C" __declspec(dllimport)
#endif

enum { GETINFO_TEXT_SIZE = 260 };

// Processor speed in MHz, rounded to the nearest MHz; 0 on a processor without a time-stamp
// counter.
GETINFO_API int __stdcall GetProcessorSpeed();
// Physical memory in MB (rounded up to a multiple of 4 MB), or "Not Detected".
GETINFO_API void __stdcall GetMemory(char* text);
// Video memory in MB (rounded up to a whole MB), or "Not Detected" without DirectDraw.
GETINFO_API void __stdcall FindVideoMemory(char* text);
