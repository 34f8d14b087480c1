// A quit during the copy from the CD: Cancel on the copy page, Yes to the question, and
// setup undoes what it had copied and shows the Exit page. The demo game's copy from a
// mounted folder is over in a fifth of a second, too soon to be interrupted reliably; the
// add-on Starfall Tides (drive E:) has many small files, so its copy lasts long enough for a
// player's Cancel.
#include <doctest/doctest.h>
#include <windows.h>

#include "game_links.h"
#include "installed_game.h"
#include "setup_drive.h"
#include "system_state.h"
#include "test_util.h"

namespace {

const char kQuitPages[] = "welcome, destination, copy, asktoquit, exit";

// Waits (up to five seconds) until the log records the path: the copy has begun.
bool Recorded(const std::string& log, const std::string& path)
{
    DWORD start = GetTickCount();
    do {
        for (const std::string& record : LogRecordPaths(log))
            if (lstrcmpiA(record.c_str(), path.c_str()) == 0) return true;
        Sleep(20);
    } while (GetTickCount() - start < 5000);
    return false;
}

void CheckQuit(const SetupResult& run, const char* pages = kQuitPages)
{
    CAPTURE(run.Shown());
    CHECK(run.ended);
    CHECK(run.exitCode == 0);
    CHECK(run.Shown() == pages);
}

}  // namespace

TEST_CASE("a quit during the copy from the CD: nothing is left, the Exit page")
{
    Medium tides = MediumIn('E');
    GamePlaces at = DefaultPlaces(tides);
    REQUIRE_FALSE(testutil::Exists(at.company));
    SystemState before = TakeSystemState();

    bool begun = false;
    SetupChoices quit;
    quit.quitDuringCopy = true;
    quit.whileQuitAsked = [&] { begun = Recorded(at.log, at.log); };
    CheckQuit(RunSetup(tides, quit));
    CHECK(begun);
    CHECK_FALSE(testutil::Exists(at.company));
    CheckAsBefore(before);
}

namespace {

std::map<std::string, DWORD> Counted(std::map<std::string, DWORD> counts)
{
    for (auto it = counts.begin(); it != counts.end();) it = it->second > 1 ? std::next(it) : counts.erase(it);
    return counts;
}

}  // namespace

TEST_CASE("a quit during the add-on's copy into its game's folder leaves the game whole")
{
    Medium harbour = MediumIn('D'), tides = MediumIn('E');
    GamePlaces game = DefaultPlaces(harbour);
    GamePlaces addOn = PlacesIn(tides, game.dest);
    SystemState before = TakeSystemState();

    SetupResult installed = RunSetup(harbour);
    REQUIRE(installed.ShownAs("welcome, ereg, destination, copy, finish"));
    std::map<std::string, DWORD> counts = TakeSystemState().shared;

    // The add-on records the game's launcher when it begins; its rollback must not take it.
    bool begun = false;
    SetupChoices quit;
    quit.folder = game.dest;
    quit.quitDuringCopy = true;
    quit.whileQuitAsked = [&] { begun = Recorded(addOn.log, addOn.launcher); };
    // The game's folder holds another installation's files: setup asks first.
    CheckQuit(RunSetup(tides, quit), "welcome, destination, folderhasfiles, copy, asktoquit, exit");
    CHECK(begun);
    CHECK_FALSE(testutil::Exists(addOn.log));
    CHECK_FALSE(testutil::Exists(addOn.group));
    CheckInstalled(harbour, game);
    // The game's counts as the engine reads them: the rollback gives back the add-on's
    // references, and a count it lowers to 1 ("not shared", as much as no value) it writes as
    // no value.
    CHECK(Counted(TakeSystemState().shared) == Counted(counts));

    RemoveThroughLink(GroupEntry(game.group, harbour.Text("szUninstall") + ".lnk"), harbour.Text("szAppName"),
                      ReadRemoverTexts(game.strings));
    CheckAsBefore(before);
}

TEST_CASE("a quit during a second installation into the game's folder keeps the first: it still plays and removes")
{
    Medium tides = MediumIn('E');
    GamePlaces at = DefaultPlaces(tides);
    REQUIRE_FALSE(testutil::Exists(at.company));
    SystemState before = TakeSystemState();

    SetupResult first = RunSetup(tides);
    REQUIRE(first.ShownAs("welcome, destination, copy, finish"));
    // A save the player made since, beside the game.
    testutil::WriteFile(at.dest + "\\save1.sav", "the player's save");
    std::map<std::string, std::string> files = TreeFiles(at.dest);
    SystemState installed = TakeSystemState();

    bool begun = false;
    SetupChoices quit;
    quit.quitDuringCopy = true;
    quit.whileQuitAsked = [&] { begun = testutil::Exists(at.log); };
    CheckQuit(RunSetup(tides, quit));
    CHECK(begun);
    // Everything of the first installation as it was: its files (and the save), its group and
    // list entry, every shared count.
    CHECK(TreeFiles(at.dest) == files);
    CheckInstalled(tides, at);
    SystemState now = TakeSystemState();
    CHECK(now.shared == installed.shared);
    CHECK(now.installedPrograms == installed.installedPrograms);

    PlayThroughLink(GroupEntry(at.group, tides.Text("szPlay") + ".lnk"), at.dest + "\\" + tides.Text("szProgramExecutable"));
    DeleteFileA((at.dest + "\\save1.sav").c_str());
    RemoveThroughLink(GroupEntry(at.group, tides.Text("szUninstall") + ".lnk"), tides.Text("szAppName"),
                      ReadRemoverTexts(at.strings));
    CHECK_FALSE(testutil::Exists(at.company));
    CheckAsBefore(before);
}
