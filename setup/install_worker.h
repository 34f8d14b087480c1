// The install worker: installs the game (on a thread of its own, with the copy page open), or
// makes a counting run that only adds up the bytes the installation will take.
#pragma once
#include <windows.h>

// Thread procedure. A null argument installs; otherwise the argument points to an unsigned
// result that receives 0xFFFFFFFF and, when the counting run completes, its byte total.
DWORD WINAPI InstallWorker(void* result);

// The bytes the installation needs, by a counting run; 0xFFFFFFFF when the run failed.
unsigned CountInstallBytes();
