// Hand-typed destinations through setup.exe's folder browser: each that cannot work is
// refused on the Destination page with the bad-location message, before anything is made;
// a good one is shown as the file system keeps it; a folder that holds someone else's files
// asks first (OK / Back), one that holds an earlier installation of the game does not.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "gui_driver.h"
#include "setup_run.h"
#include "test_util.h"

namespace {

// RunSetup gets a script of page names, each paired with a button to press or, where the button is
// 0, with a lambda that works the page by hand. TypeFolder makes one round trip through the folder
// browser and reports the outcome as text, using WaitForOwnPage to find setup's own messages by
// page name. The lambdas store what they see in locals, and the checks on those follow once
// RunSetup has returned. Both tests leave the wizard by cancelling, so the folders they prepare
// can be compared afterwards with what was put there.
enum { FIRST = 1018, SECOND = 1019, INSTALL = 1002, CHOOSE = 1003, DEST_PATH = 1006, CANCEL = 1009, BROWSE_EDIT = 1025 };

// Polls the dialogs of the running setup every 5 ms and gives nullptr when the time is up. The
// loop tests the time at its end, so there is at least one look even with a very short limit. The
// unsigned subtraction keeps the elapsed time right when the tick count wraps to zero.
HWND WaitForOwnPage(const std::string& name, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    do {
        for (HWND d : testutil::DialogsOf(CurrentSetupProcess()))
            if (testutil::PageName(d) == name) return d;
        Sleep(5);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

// The folder typed into the browser and OK. Returns "badlocation" when the page refused it
// (the message answered, and the browser that comes again cancelled), "accepted" when the
// browser closed without the message, or what went wrong.
std::string TypeFolder(HWND page, const std::string& folder)
{
    // The press is posted because the page stays up beneath the browser; this thread has to go on
    // and work the browser.
    testutil::PostClick(page, CHOOSE);
    HWND browser = testutil::WaitForDialog(CurrentSetupProcess(), "Choose Destination");
    if (!browser) return "no browser";
    SetDlgItemTextA(browser, BROWSE_EDIT, folder.c_str());
    testutil::PostClick(browser, IDOK);
    if (!testutil::WaitUntilGone(browser)) return "the browser stayed";
    // Acceptance has no sign of its own: it is the message staying away for 1500 ms. Each accepted
    // folder therefore costs the full wait, and shortening it risks taking a slow refusal for
    // "accepted".
    HWND bad = WaitForOwnPage("badlocation", 1500);
    if (!bad) return "accepted";
    // After the message the browser opens again. It has to be closed here, or the next call would
    // start with a browser already open.
    testutil::PressAndWait(bad, FIRST);
    HWND again = testutil::WaitForDialog(CurrentSetupProcess(), "Choose Destination");
    if (!again) return "no browser after the message";
    testutil::PostClick(again, IDCANCEL);
    testutil::WaitUntilGone(again);
    // The cancelled browser stands for the current destination, which passes.
    return WaitForOwnPage("badlocation", 500) ? "the current destination refused" : "badlocation";
}

}  // namespace

TEST_CASE("hand-typed destinations that cannot work are refused on the page, and nothing is made for them")
{
    std::string root = testutil::FreshDir("flow_dest_typed");
    testutil::WriteFile(root + "\\afile.txt", "a file of the player's");
    std::string medium = StageMedium("flow_dest_medium");
    // A data file with a long name: a destination that leaves it too little room is refused.
    std::string longName = std::string(80, 'n') + ".dat";
    CreateDirectoryA((medium + "\\data").c_str(), nullptr);
    testutil::WriteFile(medium + "\\data\\" + longName, "data");
    // The length comes out the same whatever the root: longName has 84 characters, so this path
    // has 259 - 1 - 84 + 1 = 175, and with a separator and the file name 260. One character less,
    // in longest, gives 259, the most that fits MAX_PATH with its terminating zero. The root must
    // stay below 174 characters, or no x is left and the unsigned count soon wraps.
    std::string tooLong = root + "\\" + std::string(259 - 1 - longName.size() - root.size(), 'x');   // one too many
    std::string longest = tooLong.substr(0, tooLong.size() - 1);

    struct Case {
        const char* what;
        std::string typed;
    };
    // The first two cases need afile.txt from above. Those under Games go by the form of the name
    // alone, since that folder does not exist. The order matters only in that results is matched
    // to it by index.
    const std::vector<Case> bad = {
        {"an existing file", root + "\\afile.txt"},
        {"a path through a file", root + "\\afile.txt\\sub"},
        {"a wildcard", root + "\\Games\\Star*fall"},
        {"a question mark", root + "\\Games\\Star?fall"},
        {"a device name", root + "\\Games\\CON"},
        {"a device name with an extension", root + "\\Games\\nul.txt"},
        {"a .. component", root + "\\Games\\..\\Starfall"},
        {"a . component", root + "\\Games\\.\\Starfall"},
        {"a name ending in a dot", root + "\\Games\\Starfall."},
        {"no drive", "Games\\Starfall"},
        {"a drive letter without its backslash", "C:Games"},
        {"a character no name may hold", root + "\\Games\\Star|fall"},
        {"too long for the game's longest path", tooLong},
    };
    std::vector<std::string> results;
    std::string shownBefore, shownAfter, longestShown, canonicalShown;
    SetupRun run = RunSetup(medium, {{"welcome", FIRST}, {"destination", 0, [&](HWND page) {
                                         shownBefore = testutil::ItemText(page, DEST_PATH);
                                         for (const Case& c : bad) results.push_back(TypeFolder(page, c.typed));
                                         // Read before any good folder is typed, because an
                                         // accepted one replaces the path shown. It must equal
                                         // shownBefore: a refused folder leaves no trace on the
                                         // page.
                                         shownAfter = testutil::ItemText(page, DEST_PATH);
                                         // The longest destination that leaves room is taken.
                                         TypeFolder(page, longest);
                                         longestShown = testutil::ItemText(page, DEST_PATH);
                                         // Doubled and trailing backslashes are taken out.
                                         TypeFolder(page, root + "\\\\Games\\\\Starfall\\");
                                         canonicalShown = testutil::ItemText(page, DEST_PATH);
                                         // Leaving by Cancel means that the two accepted
                                         // destinations must not be created either.
                                         testutil::PressAndWait(page, CANCEL);
                                     }},
                                     {"asktoquit", FIRST}, {"exit", FIRST}});
    // Keeps the loop below inside results if the handler was not reached or stopped early.
    REQUIRE(results.size() == bad.size());
    for (size_t i = 0; i < bad.size(); ++i) {
        CAPTURE(bad[i].what);
        CHECK(results[i] == "badlocation");
    }
    CHECK(shownAfter == shownBefore);
    CHECK(longestShown == longest);
    CHECK(canonicalShown == root + "\\Games\\Starfall");
    // No badlocation appears in the expected list, though the message came up again and again:
    // TypeFolder answers it inside the destination step.
    CHECK(Joined(run.pages) == Joined({"welcome", "destination", "asktoquit", "exit", "end"}));
    // Nothing was made on the way: no folder of any refused destination, the player's file as it was.
    CHECK_FALSE(testutil::Exists(root + "\\Games"));
    // This is where Games\..\Starfall would end up if the .. were resolved instead of refused.
    CHECK_FALSE(testutil::Exists(root + "\\Starfall"));
    CHECK_FALSE(testutil::Exists(longest));
    CHECK(testutil::ReadFile(root + "\\afile.txt") == "a file of the player's");
}

TEST_CASE("a folder that holds someone else's files asks first (Back keeps the page, OK goes on); an earlier installation does not")
{
    std::string root = testutil::FreshDir("flow_dest_used");
    std::string player = root + "\\Games";
    CreateDirectoryA(player.c_str(), nullptr);
    testutil::WriteFile(player + "\\Starfall.txt", "the player's own notes");
    std::string earlier = root + "\\Earlier";
    CreateDirectoryA(earlier.c_str(), nullptr);
    CreateDirectoryA((earlier + "\\uninstall").c_str(), nullptr);
    // The log in the uninstall folder is what sets this folder apart from the player's; game.exe
    // beside it is a file too and would not by itself keep the question away.
    testutil::WriteFile(earlier + "\\uninstall\\Flow Game.log", "vexouninstall");
    testutil::WriteFile(earlier + "\\game.exe", "the earlier installation's game");
    std::string empty = root + "\\Empty";
    CreateDirectoryA(empty.c_str(), nullptr);
    // A subfolder makes this more than an empty folder: the case shows that folders alone do not
    // count as someone's files.
    CreateDirectoryA((empty + "\\only folders").c_str(), nullptr);

    struct Case {
        const char* what;
        std::string folder;
        bool asks;
    };
    const std::vector<Case> cases = {
        {"a folder with the player's file", player, true},
        {"an earlier installation of the game", earlier, false},
        {"a folder with folders only", empty, false},
    };
    for (const Case& c : cases) {
        INFO(c.what);
        std::string accepted;
        bool askedOnBack = false, stayedOnBack = false, askedOnOK = false;
        // The medium is staged again for each case, while the destination folders are made once
        // for all of them; that works because every run is cancelled at the requirements page.
        std::string medium = StageMedium("flow_dest_used_medium");
        SetupRun run = RunSetup(medium, {{"welcome", FIRST}, {"destination", 0, [&](HWND page) {
                                             // The player's folder is accepted here too, as the
                                             // question belongs to Install and not to the browser.
                                             accepted = TypeFolder(page, c.folder);
                                             if (!c.asks) {
                                                 testutil::PressAndWait(page, INSTALL);
                                                 return;
                                             }
                                             // Posted, because the question is expected to come up
                                             // while the page is still there, and it has to be
                                             // answered from this thread.
                                             testutil::PostClick(page, INSTALL);
                                             HWND question = WaitForOwnPage("folderhasfiles", 5000);
                                             askedOnBack = question != nullptr;
                                             if (question) testutil::PressAndWait(question, SECOND);
                                             // Gives the page time to close if Back were wrongly
                                             // taken for OK; looking at once could find it still
                                             // visible and prove nothing.
                                             Sleep(200);
                                             stayedOnBack = IsWindowVisible(page) != 0;
                                             // The second Install must ask again: an earlier Back
                                             // is not remembered as an answer.
                                             testutil::PostClick(page, INSTALL);
                                             question = WaitForOwnPage("folderhasfiles", 5000);
                                             askedOnOK = question != nullptr;
                                             if (question) testutil::PressAndWait(question, FIRST);
                                             testutil::WaitUntilGone(page);
                                         }},
                                         {"sysreq", CANCEL}, {"asktoquit", FIRST}, {"exit", FIRST}});
        CHECK(accepted == "accepted");
        if (c.asks) {
            CHECK(askedOnBack);
            CHECK(stayedOnBack);
            CHECK(askedOnOK);
        }
        CHECK(Joined(run.pages) == Joined({"welcome", "destination", "sysreq", "asktoquit", "exit", "end"}));
    }
    // Checked after all the runs, including the one where OK went on with this folder.
    CHECK(testutil::ReadFile(player + "\\Starfall.txt") == "the player's own notes");
}
