// The folders of the system that no installation makes and no removal may take: the Windows and
// system folders, Program Files, the temporary folder, the profile and its shell folders, the
// Start menu. The uninstall engine asks them before it removes what a log names.
#pragma once
#include <windows.h>

enum {
    // The folder itself is never removed; what lies below it is as anywhere else.
    SYSTEM_FOLDER_ITSELF = 1,
    // Neither the folder nor what lies below it, unless the installation was made inside it.
    SYSTEM_FOLDER_GUARDED = 2,
    // A Start-menu programs folder: itself never removed, the groups below it the installation's.
    SYSTEM_FOLDER_PROGRAMS = 3,
    // The Windows or system folder: itself never removed, nor the system's own files in it.
    SYSTEM_FOLDER_WINDOWS = 4
};

enum { SYSTEM_FOLDER_LIMIT = 40 };

struct SystemFolder {
    char path[MAX_PATH];   // long form, lower case, no trailing backslash
    int kind;
};

struct SystemFolders {
    SystemFolder folders[SYSTEM_FOLDER_LIMIT];
    int count;
};

// The system's folders as the system gives them now, searched on the calling thread.
void FindSystemFolders(SystemFolders* folders);

// The system's folders, found once per process (the folders do not move while it runs). After
// StartFindingSystemFolders it waits for that search; otherwise it searches itself. Called from
// one thread at a time (a later caller after the first one's thread has ended).
const SystemFolders* CurrentSystemFolders();

// Starts the search on a thread of its own, for a program that can let it run while it waits
// for the player (asking the shell for each folder takes tens of milliseconds). Does nothing
// when a search has started or ended; when no thread can be started, the first call of
// CurrentSystemFolders searches as before.
void StartFindingSystemFolders();
