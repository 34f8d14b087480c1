#include "setup_dir.h"

#include "paths.h"

char g_setupDir[MAX_PATH];

void EnterSetupDir()
{
    DWORD length = GetModuleFileNameA(NULL, g_setupDir, sizeof g_setupDir);
    // A path that filled the buffer may be cut and unterminated: it names no folder.
    if (length == 0 || length >= sizeof g_setupDir) {
        g_setupDir[0] = 0;
        return;
    }
    *FindFolderEnd(g_setupDir, 0) = 0;
    SetCurrentDirectoryA(g_setupDir);
}
