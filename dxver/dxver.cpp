/*
 * Answers 0, the value for no DirectX, without looking at the system.
 */
#include <windows.h>

extern "C" DWORD __stdcall MicrosoftDirectXInstalled2(DWORD) { return 0; }
