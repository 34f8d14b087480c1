// The system's folders searched on a thread of their own while the program waits for the
// player: the records are checked against the same folders as a search on the caller's thread
// finds, so the same records are refused. A program of its own, since the folders are searched
// once per process and no other case may have asked for them first.
#include <doctest/doctest.h>
#include <windows.h>

#include <string>

#include "system_folders.h"

namespace {

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return text;
}

int KindsOf(const SystemFolders& folders, int kind)
{
    int n = 0;
    for (int i = 0; i < folders.count; ++i) n += folders.folders[i].kind == kind;
    return n;
}

}  // namespace

TEST_CASE("the folders found on the search's own thread are those the caller's thread finds")
{
    StartFindingSystemFolders();
    StartFindingSystemFolders();   // a second start while the first runs starts nothing more
    const SystemFolders* early = CurrentSystemFolders();
    REQUIRE(early);
    SystemFolders direct;
    FindSystemFolders(&direct);

    REQUIRE(early->count == direct.count);
    for (int i = 0; i < direct.count; ++i) {
        CAPTURE(direct.folders[i].path);
        CHECK(std::string(early->folders[i].path) == direct.folders[i].path);
        CHECK(early->folders[i].kind == direct.folders[i].kind);
    }
    // The shell answered the thread too: the Start menu's programs and the player's documents
    // are among them, and the Windows folder.
    CHECK(KindsOf(*early, SYSTEM_FOLDER_PROGRAMS) >= 1);
    CHECK(KindsOf(*early, SYSTEM_FOLDER_GUARDED) >= 1);
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    CHECK(std::string(early->folders[0].path) == Lower(windows));

    // Later calls give the same, without another search.
    CHECK(CurrentSystemFolders() == early);
    StartFindingSystemFolders();
    CHECK(CurrentSystemFolders()->count == direct.count);
}
