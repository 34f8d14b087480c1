// remover: undoes an installation from its install log. Started by the uninstall launcher
// with /s:"strings file" and /u:"install log".
#include <windows.h>
#include "paths.h"
#include "remover_args.h"
#include "remover_strings.h"

// The strings file from "/s:"; emptied when no string table could be loaded, so a non-empty
// value means the remover runs with texts.
char g_stringsPath[ARGUMENT_VALUE_SIZE];

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    if (ReadArgument(commandLine, "/s:", g_stringsPath)) {
        if (!FileExists(g_stringsPath)) {
            g_stringsPath[0] = 0;
        } else if (!LoadRemoverStrings(g_stringsPath)) {
            // The reader's error has been shown; a damaged strings file is not kept.
            DeleteFileA(g_stringsPath);
            g_stringsPath[0] = 0;
        }
    }
    return 0;
}
