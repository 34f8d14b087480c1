// setup: installs the game from the medium it runs from.
#include <windows.h>

#include "background_window.h"
#include "early_count.h"
#include "early_measures.h"
#include "page_loop.h"
#include "program_files.h"
#include "setup_dir.h"
#include "setup_strings.h"
#include "setup_text.h"
#include "system_library.h"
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
    // Before anything is loaded by name: the medium's folder may be a downloads folder.
    RestrictLibrarySearch();
    g_hInstance = instance;
    LANGID language = LANGIDFROMLCID(GetSystemDefaultLCID());
    EnterSetupDir();
    // A string table that cannot be used has been reported by the loader; nothing else shows.
    if (!LoadSetupStrings()) return 0;

    g_hwndMain = CreateMainWindow(instance);
    // The requirements page's slow measurements run while the player reads the first pages.
    // They start once this thread has its first window, so that the display driver is loaded
    // here first: Wine could hang the program at start when DirectDraw on the measuring thread
    // and the first window here brought it in at the same moment.
    StartEarlyMeasures();
    HDC dc = GetDC(g_hwndMain);   // kept for the whole run
    g_hFont = CreateSetupFont(dc, szFontName, ScaleFontSize(dc, TextToInt(szFontHeight), LOGPIXELSY),
                              ScaleFontSize(dc, TextToInt(szFontWidth), LOGPIXELSX));
    SetDefaultDestination();
    // The count of what the installation needs, which the Destination page shows, runs while
    // the player reads the first pages too.
    StartEarlyCount();
    int registrationEnabled = RegistrationOffered(language);

    RunPageLoop(registrationEnabled);
    return 0;
}
