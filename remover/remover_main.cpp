// remover: undoes an installation from its install log. Started by the uninstall launcher
// with /s:"strings file" and /u:"install log".
#include <windows.h>

#include "remover_flow.h"
#include "system_library.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // The remover runs from the temporary folder, which anyone may have put a library into.
    RestrictLibrarySearch();
    // The whole command line: the arguments are found anywhere in it.
    return RunRemover(GetCommandLineA());
}
