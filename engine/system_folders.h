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

// The system's folders, found once per process (the folders do not move while it runs).
const SystemFolders* CurrentSystemFolders();
