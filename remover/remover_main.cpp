// remover: undoes an installation from its install log. Started by the uninstall launcher
// with /s:"strings file" and /u:"install log".
#include <windows.h>

#include "remover_flow.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // The whole command line: the arguments are found anywhere in it.
    return RunRemover(GetCommandLineA());
}
