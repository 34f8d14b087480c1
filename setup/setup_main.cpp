// setup: installs the game from the medium it runs from.
#include <windows.h>

#include "background_window.h"
#include "page_loop.h"
#include "program_files.h"
#include "setup_dir.h"
#include "setup_strings.h"
#include "setup_text.h"
#include "wizard_state.h"
#include "runtime/format.h"
#include "runtime/memory.h"

namespace {

// Registration is offered on English (United States) systems whose setup folder holds the
// registration program.
int RegistrationOffered(LANGID language)
{
    return PRIMARYLANGID(language) == LANG_ENGLISH && SUBLANGID(language) == SUBLANG_ENGLISH_US &&
           GetFileAttributesA("register.exe") != INVALID_FILE_ATTRIBUTES;
}

void SetDefaultDestination()
{
    char* programFiles = GetProgramFilesDir();
    FormatText(g_destPath, sizeof g_destPath, "%s\\%s\\%s", programFiles ? programFiles : "", szCompanyName, szAppName);
    FreeBlock(programFiles);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    g_hInstance = instance;
    LANGID language = LANGIDFROMLCID(GetSystemDefaultLCID());
    EnterSetupDir();
    // A string table that cannot be used has been reported by the loader; nothing else shows.
    if (!LoadSetupStrings()) return 0;

    g_hwndMain = CreateMainWindow(instance);
    HDC dc = GetDC(g_hwndMain);   // kept for the whole run
    g_hFont = CreateSetupFont(dc, szFontName, TextToInt(szFontHeight), TextToInt(szFontWidth));
    SetDefaultDestination();
    int registrationEnabled = RegistrationOffered(language);

    RunPageLoop(registrationEnabled);
    return 0;
}
