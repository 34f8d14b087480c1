// The system information library beside setup on the medium: processor speed, physical memory
// and video memory, for the system requirements page. Every text buffer is 260 bytes and is
// always written.
#pragma once

#ifdef GETINFO_BUILD
#define GETINFO_API extern "C" __declspec(dllexport)
#else
#define GETINFO_API extern "C" __declspec(dllimport)
#endif

enum { GETINFO_TEXT_SIZE = 260 };

// Processor speed in MHz.
GETINFO_API int __stdcall GetProcessorSpeed();
// Physical memory in MB as a decimal text, or "Not Detected".
GETINFO_API void __stdcall GetMemory(char* text);
// Video memory in MB as a decimal text, or "Not Detected".
GETINFO_API void __stdcall FindVideoMemory(char* text);
