// setup: installs the game from the medium it runs from.
#include <windows.h>
#include "setup_dir.h"
#include "setup_strings.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    EnterSetupDir();
    // A string table that cannot be used has been reported by the loader; nothing else shows.
    if (!LoadSetupStrings()) return 0;
    return 0;
}
