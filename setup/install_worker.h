// The install worker: installs the game (on a thread of its own, with the copy page open), or
// makes a counting run that only adds up the bytes the installation will take.
#pragma once
#include <windows.h>

// Thread procedure. A null argument installs; otherwise the argument points to an unsigned
// result that receives 0xFFFFFFFF and, when the counting run completes, its byte total.
//
// An installation with a log also puts the game in the system's list of installed programs
// (uninstall_entry.h). Installing ends by storing the outcome in g_copyOutcome (and 9 or 8 in g_setupState) and
// then sending the close request to the copy page. When the install log cannot be created
// nothing is installed; when the user quits, or the destination's disk runs full, everything
// this run recorded is undone through the log (an earlier installation's records stay) and the
// SharedDLLs values it changed are put back as it found them.
DWORD WINAPI InstallWorker(void* result);

// The bytes the installation needs, by a counting run; 0xFFFFFFFF when the run failed.
unsigned CountInstallBytes();

// Size of a resource of the running program; 0 when it has none of that type and name.
unsigned GetResourceSize(const char* type, const char* name);
