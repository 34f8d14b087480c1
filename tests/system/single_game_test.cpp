// The demo game from its CD in drive D:, as a player installs, plays and removes it: every
// page of setup.exe answered, the game started from its Play shortcut, the game removed
// through its uninstall shortcut; then nothing the installation made is left.
#include <doctest/doctest.h>
#include <windows.h>
#include <algorithm>

#include "game_links.h"
#include "installed_game.h"
#include "log_reader.h"
#include "setup_drive.h"
#include "system_state.h"
#include "test_util.h"

namespace {

const char kDemoPages[] = "welcome, ereg, destination, copy, finish";

void CheckFinished(const SetupResult& run, const GamePlaces& at)
{
    CAPTURE(run.Shown());
    CHECK(run.ended);
    CHECK(run.exitCode == 0);
    REQUIRE(run.ShownAs(kDemoPages));
    CHECK(run.destShown == at.dest);
}

void Remove(const Medium& medium, const GamePlaces& at)
{
    RemoveThroughLink(GroupEntry(at.group, medium.Text("szUninstall") + ".lnk"), medium.Text("szAppName"),
                      ReadRemoverTexts(at.strings));
}

}  // namespace

TEST_CASE("the demo game from its CD: installed, played from its Play shortcut, removed through its uninstall shortcut")
{
    Medium demo = MediumIn('D');
    GamePlaces at = DefaultPlaces(demo);
    REQUIRE_FALSE(testutil::Exists(at.company));
    SystemState before = TakeSystemState();

    CheckFinished(RunSetup(demo), at);
    CheckInstalled(demo, at);
    // A 32-bit installer on a 64-bit system: its list entry and shared counts are where every
    // 32-bit program reads them.
    if (testutil::Is64BitSetting()) CheckIn32BitView(before, {at.launcher, at.strings});
    CHECK(testutil::ReadFile(at.strings) == testutil::ReadFile(demo.root + "\\uninst_e.dat"));
    // Only the medium's data tree and the uninstall folder are in the destination.
    std::map<std::string, std::string> data = TreeFiles(demo.root + "\\data");
    for (const auto& file : TreeFiles(at.dest))
        if (file.first.compare(0, 10, "uninstall\\") != 0) CHECK_MESSAGE(data.count(file.first), file.first);

    PlayThroughLink(GroupEntry(at.group, demo.Text("szPlay") + ".lnk"), at.dest + "\\" + demo.Text("szProgramExecutable"));
    Remove(demo, at);
    CHECK_FALSE(testutil::Exists(at.company));
    CheckAsBefore(before);
}

TEST_CASE("the demo game installed twice into one folder: its log reopened, nothing recorded twice, one removal")
{
    Medium demo = MediumIn('D');
    GamePlaces at = DefaultPlaces(demo);
    SystemState before = TakeSystemState();

    CheckFinished(RunSetup(demo), at);
    std::vector<std::string> firstLines = logread::ReadLog(at.log).lines;
    std::map<std::string, DWORD> firstCounts = TakeSystemState().shared;
    REQUIRE(firstLines.size() > 10);

    CheckFinished(RunSetup(demo), at);
    std::vector<std::string> lines = logread::ReadLog(at.log).lines;
    // The second run appended to the log the first one made, and took no reference again.
    REQUIRE(lines.size() >= firstLines.size());
    CHECK(std::equal(firstLines.begin(), firstLines.end(), lines.begin()));
    CheckInstalled(demo, at);
    CHECK(TakeSystemState().shared == firstCounts);

    Remove(demo, at);
    CheckAsBefore(before);
}
