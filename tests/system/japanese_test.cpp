// A Japanese game from its CD in drive F:, installed, played and removed under the Japanese
// code page (932): its string table, its folders, files, Start-menu names and its log hold
// double-byte characters whose trail byte is 0x5C, the byte of a backslash.
#include <doctest/doctest.h>
#include <windows.h>

#include "game_links.h"
#include "installed_game.h"
#include "setup_drive.h"
#include "system_state.h"
#include "test_util.h"

TEST_SUITE("japanese")
{
    TEST_CASE("a Japanese game whose names end in a trail byte 0x5C: installed, played and removed")
    {
        REQUIRE(GetACP() == 932);
        Medium game = MediumIn('F');
        GamePlaces at = DefaultPlaces(game);
        // The game's name ends in hyou (0x95 0x5C), its maker's in so (0x83 0x5C).
        CHECK(game.Text("szAppName") == "\x90\xaf\x8d\x60\x82\xcc\x95\x5c");
        CHECK(game.Text("szCompanyName") == "\x8f\x5c\x94\x5c\x83\x5c");
        REQUIRE_FALSE(testutil::Exists(at.company));
        SystemState before = TakeSystemState();

        SetupResult run = RunSetup(game);
        CAPTURE(run.Shown());
        CHECK(run.ended);
        CHECK(run.exitCode == 0);
        REQUIRE(run.ShownAs("welcome, destination, copy, finish"));
        CHECK(run.destShown == at.dest);
        CheckInstalled(game, at);
        CHECK(testutil::ReadFile(at.strings) == testutil::ReadFile(game.root + "\\uninst_e.dat"));

        PlayThroughLink(GroupEntry(at.group, game.Text("szPlay") + ".lnk"), at.dest + "\\" + game.Text("szProgramExecutable"));
        RemoveThroughLink(GroupEntry(at.group, game.Text("szUninstall") + ".lnk"), game.Text("szAppName"),
                          ReadRemoverTexts(at.strings));
        CHECK_FALSE(testutil::Exists(at.company));
        CheckAsBefore(before);
    }
}
