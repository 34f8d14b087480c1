// Two installations that share files: Starfall Tides (drive E:), an add-on that its players
// install into the folder of Starfall Harbor (drive D:). Both write uninstall\Uninstall.exe
// and uninstall\strings.dat, both logs record the folders from Program Files down to the
// uninstall folder, and each has its own log and group. Whichever is removed first, the
// other can still be played and removed through its shortcuts, and the files they share
// stay until the last of them goes. Installed side by side, each in its own folder, the two
// share their maker's folder in the same way.
#include <doctest/doctest.h>
#include <windows.h>

#include "game_links.h"
#include "installed_game.h"
#include "setup_drive.h"
#include "system_state.h"
#include "test_util.h"

namespace {

struct Game {
    Medium medium;
    GamePlaces at;
};

const char kGamePages[] = "welcome, ereg, destination, copy, finish";
const char kAddOnPages[] = "welcome, destination, copy, finish";
// Into its game's folder, which holds files of another installation: setup asks first.
const char kAddOnInGamePages[] = "welcome, destination, folderhasfiles, copy, finish";

void Install(const Game& game, const std::string& folder, const char* pages)
{
    SetupChoices choices;
    choices.folder = folder;
    SetupResult run = RunSetup(game.medium, choices);
    CAPTURE(run.Shown());
    CHECK(run.ended);
    CHECK(run.exitCode == 0);
    REQUIRE(run.ShownAs(pages));
    CHECK(lstrcmpiA(run.destShown.c_str(), game.at.dest.c_str()) == 0);
    CheckInstalled(game.medium, game.at);
}

void Remove(const Game& game)
{
    RemoveThroughLink(GroupEntry(game.at.group, game.medium.Text("szUninstall") + ".lnk"), game.medium.Text("szAppName"),
                      ReadRemoverTexts(game.at.strings));
}

void Play(const Game& game)
{
    PlayThroughLink(GroupEntry(game.at.group, game.medium.Text("szPlay") + ".lnk"),
                    game.at.dest + "\\" + game.medium.Text("szProgramExecutable"));
}

// The first of the two removed: its own files go, the other stays whole and usable.
void RemoveFirst(const Game& first, const Game& other)
{
    Remove(first);
    CheckDataRemoved(first.medium, first.at);
    CheckInstalled(other.medium, other.at);
    CHECK(testutil::IsFolder(other.at.dest));
    Play(other);
}

}  // namespace

TEST_CASE("an add-on in its game's folder: the files both installed stay until the last of them is removed")
{
    Game harbour{MediumIn('D'), {}};
    harbour.at = DefaultPlaces(harbour.medium);
    Game tides{MediumIn('E'), {}};
    tides.at = PlacesIn(tides.medium, harbour.at.dest);
    REQUIRE(harbour.at.log != tides.at.log);
    SystemState before = TakeSystemState();

    Install(harbour, "", kGamePages);
    Install(tides, harbour.at.dest, kAddOnInGamePages);
    CheckInstalled(harbour.medium, harbour.at);
    for (const std::string& shared : {harbour.at.launcher, harbour.at.strings}) {
        CAPTURE(shared);
        CHECK(SharedCount(shared) == 2);
    }

    SUBCASE("the game removed first")
    {
        RemoveFirst(harbour, tides);
        Remove(tides);
    }
    SUBCASE("the add-on removed first")
    {
        RemoveFirst(tides, harbour);
        Remove(harbour);
    }
    CHECK_FALSE(testutil::Exists(harbour.at.company));
    CheckAsBefore(before);
}

TEST_CASE("two games of one maker side by side: the maker's folder stays until the last of them is removed")
{
    Game harbour{MediumIn('D'), {}};
    harbour.at = DefaultPlaces(harbour.medium);
    Game tides{MediumIn('E'), {}};
    tides.at = DefaultPlaces(tides.medium);
    REQUIRE(harbour.at.company == tides.at.company);
    REQUIRE(harbour.at.dest != tides.at.dest);
    SystemState before = TakeSystemState();

    Install(harbour, "", kGamePages);
    Install(tides, "", kAddOnPages);
    CHECK(SharedCount(harbour.at.company) == 2);

    SUBCASE("Starfall Harbor removed first")
    {
        RemoveFirst(harbour, tides);
        CHECK_FALSE(testutil::Exists(harbour.at.dest));
        Remove(tides);
    }
    SUBCASE("Starfall Tides removed first")
    {
        RemoveFirst(tides, harbour);
        CHECK_FALSE(testutil::Exists(tides.at.dest));
        Remove(harbour);
    }
    CHECK_FALSE(testutil::Exists(harbour.at.company));
    CheckAsBefore(before);
}
