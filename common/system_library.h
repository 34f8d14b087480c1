// Libraries of the system taken from the system folder only. A medium copied into a downloads
// folder, or the temporary folder the remover runs from, may hold a planted library with a
// system library's name; a later Windows takes only its known libraries from the system folder
// in any case, and looks for the others in the program's own folder first. So the programs
// limit the library search at start-up where the system can, and load such libraries by their
// full path in the system folder.
#pragma once
#include <windows.h>

// Called first thing at start-up: libraries loaded by name are then looked for in the system
// folder alone where the system offers that (SetDefaultDllDirectories: Windows 8 and later,
// Vista and 7 with their update), and never in the current folder where it offers that
// (SetDllDirectoryA: XP SP1 and later). Older systems have neither and are left as they are.
void RestrictLibrarySearch(void);

// The library of that file name in the system folder ("version.dll"), loaded (the caller frees
// it); null when it is not there. No box for a missing file shows.
HMODULE LoadSystemLibrary(const char* name);

// A function of a library of the system folder (LoadSystemLibrary), or null; the library stays
// loaded for the rest of the run.
FARPROC SystemFunction(const char* library, const char* function);
