// The destination page, opened with setup's own template and procedure and driven through
// its windows: its texts, Back and Cancel, Install's three checks against drives of known
// size (T: 4 MB, U: 512 KB, R: a CD-ROM drive), and Choose with the folder browser.
#include <doctest/doctest.h>
#include <windows.h>
#include <string.h>
#include <string>
#include <vector>

#include "destination_page.h"
#include "gui_driver.h"
#include "page_fixture.h"
#include "setup_ids.h"
#include "test_util.h"
#include "ui_thread.h"
#include "wizard_state.h"

using namespace pagetest;
using testutil::ItemText;

namespace {

// The page shows and uses this global from the moment it opens, so the tests fill it before
// OpenPage.
void SetDestination(const std::string& path)
{
    // lstrcpynA cuts a longer path at MAX_PATH - 1 characters and still ends it with a null.
    lstrcpynA(g_destPath, path.c_str(), MAX_PATH);
}

// Puts a folder into the open browser's edit box and presses OK (or Cancel with an empty folder).
bool ChooseInBrowser(const std::string& folder)
{
    // The browser opens on the page's thread some time after the click or the refusal that brings
    // it up, so it has to be waited for.
    HWND browser = testutil::WaitForDialog(GetCurrentProcessId(), kBrowserTitle, 5000);
    if (!browser) return false;
    // Waiting until the window is gone matters as much as the click: the next browser has the same
    // title, and a search could otherwise find the one still closing.
    if (folder.empty()) return testutil::PostClick(browser, IDCANCEL) && testutil::WaitUntilGone(browser, 5000);
    // This returns once the edit box has the text, so the click on OK cannot overtake it.
    SetDlgItemTextA(browser, IDC_BROWSE_EDIT, folder.c_str());
    return testutil::PostClick(browser, IDOK) && testutil::WaitUntilGone(browser, 5000);
}

// The page is still open and its dialog thread has handled what was posted to it.
bool StillOpen(const Page& page)
{
    // IsWindowVisible is also false for a destroyed window, so a page that closed itself fails
    // here too.
    return testutil::Settle(page.window) && IsWindowVisible(page.window);
}

}  // namespace

TEST_CASE("the page counts once before it first shows, and shows its texts")
{
    UseTestStrings();
    REQUIRE_MESSAGE(countCalls == 0, "this case must be the first to open the page in its process");
    // 1572864 bytes are one whole megabyte and 524288 over, which holds 4 full tenths of 104858
    // bytes.
    countResult = MB + MB / 2;
    SetDestination("C:\\Games\\Maker\\Game");

    Page page = OpenPage();
    REQUIRE(page.window);
    CHECK(countCalls == 1);
    CHECK(g_neededBytes == MB + MB / 2);
    // The game's text is "1048576" and the temporary folder's "  1048576 bytes"; both must give
    // the same number, so blanks before the digits and words after them are passed over.
    CHECK(g_gameSwapBytes == 1048576);
    CHECK(g_tempSwapBytes == 1048576);
    CHECK(ItemText(page.window, IDC_PAGE_TEXT) == "Install into:");
    CHECK(ItemText(page.window, IDC_DEST_PATH) == "C:\\Games\\Maker\\Game");
    // 1.5 MB shows as 1.4; the text's other percent signs are not conversions.
    CHECK(ItemText(page.window, IDC_DEST_SPACE) == "Needs 1.4 MB %s %x 100%");
    CHECK(ItemText(page.window, IDC_INSTALL) == "Go");
    CHECK(ItemText(page.window, IDC_CHOOSE) == "Pick");
    CHECK(ItemText(page.window, IDC_BACK) == "Prev");
    CHECK(ItemText(page.window, IDC_CANCEL) == "Stop");
    // WM_GETFONT returns the handle given with WM_SETFONT, so equality proves that the control has
    // g_hFont itself and not a font that looks like it.
    for (int id : {IDC_PAGE_TEXT, IDC_DEST_SPACE, IDC_DEST_PATH, IDC_BACK, IDC_CANCEL, IDC_INSTALL, IDC_CHOOSE}) {
        CAPTURE(id);
        CHECK((HFONT)SendDlgItemMessageA(page.window, id, WM_GETFONT, 0, 0) == g_hFont);
    }
    testutil::PostClick(page.window, IDC_BACK);
    // PageResult waits for the dialog's thread to end, so the variable can take a second page
    // below without two windows sharing the title.
    CHECK(PageResult(page) == IDC_BACK);

    // Opened again: the sizes are kept, not counted again.
    countResult = 7 * MB;
    page = OpenPage();
    REQUIRE(page.window);
    CHECK(countCalls == 1);
    CHECK(ItemText(page.window, IDC_DEST_SPACE) == "Needs 1.4 MB %s %x 100%");
    testutil::PostClick(page.window, IDC_CANCEL);
    CHECK(PageResult(page) == IDC_CANCEL);
}

TEST_CASE("Install with room for everything ends the page; progress is measured without swap space")
{
    UseTestStrings();
    SetDestination(testutil::FreshDir("roomy") + "\\Game");
    // A size is already set when the page opens, so it is used as it stands and not counted. The
    // odd 5 bytes would reveal any rounding on the way to g_totalBytes.
    g_neededBytes = 3 * MB + 5;
    g_totalBytes = 0;
    Page page = OpenPage();
    REQUIRE(page.window);
    testutil::PostClick(page.window, IDC_INSTALL);
    CHECK(PageResult(page) == IDC_INSTALL);
    CHECK(g_totalBytes == 3 * MB + 5);
}

// T: has 4194304 bytes free, so 4194305 is the smallest size that must fail. The other is the
// largest 32 bits can hold and ends in the same message.
TEST_CASE("a drive without room for the game itself blocks Install")
{
    UseTestStrings();
    struct Case {
        unsigned needed;
        const char* why;
    } cases[] = {
        {4 * MB + 1, "one byte more than the drive holds"},
        {0xFFFFFFFFu, "a failed count"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.why);
        SetDestination("T:\\Game");
        g_neededBytes = c.needed;
        g_totalBytes = 0;
        Page page = OpenPage();
        REQUIRE(page.window);
        testutil::PostClick(page.window, IDC_INSTALL);
        HWND message = WaitForMessageDialog();
        REQUIRE(message);
        CHECK(ItemText(message, IDC_MESSAGE_TEXT) == "No room here");
        CHECK(ItemText(message, IDC_FIRST_BUTTON) == "Okay");
        CHECK(GetDlgItem(message, IDC_SECOND_BUTTON) == nullptr);   // DISKSPACE_DLG has one button
        // For a popup dialog GetParent gives the owner; a message owned by the page stays in front
        // of it.
        CHECK(GetParent(message) == page.window);
        CHECK(Answer(message, IDC_FIRST_BUTTON));
        CHECK(StillOpen(page));
        CHECK(g_totalBytes == 0);
        testutil::PostClick(page.window, IDC_BACK);
        CHECK(PageResult(page) == IDC_BACK);
    }
}

// Install first compares the needed size and the game's swap, plus the temporary swap if both
// folders share a drive, with the room on the destination drive. Then it compares the temporary
// swap alone with the room on its own drive.
TEST_CASE("swap space warnings: the destination drive, the temporary folder's drive, OK goes on, Back stays")
{
    UseTestStrings();
    // T: holds 4 MB, U: 512 KB; both swap sizes are 1 MB.
    struct Case {
        const char* why;
        // With 2.5 MB needed, the game's swap makes 3.5 MB, which fits on T:. A temporary folder
        // on T: makes it 4.5 MB, which does not fit and shows as 4.4. Needing 3.5 MB reaches the
        // same 4.5 MB with the temporary folder elsewhere.
        unsigned needed;
        const char* temp;
        std::vector<std::string> warnings;   // in the order they come
        std::vector<int> answers;
        INT_PTR result;                      // 0: the page stays open
    } cases[] = {
        {"temp elsewhere: needed + game swap fit", 2 * MB + MB / 2, "C:\\gitest\\temp", {}, {}, IDC_INSTALL},
        {"temp on the destination drive (any letter case) adds its swap to the first check", 2 * MB + MB / 2, "t:\\Temp",
         {"Game 4.4 MB on T:\\"}, {IDC_FIRST_BUTTON}, IDC_INSTALL},
        {"temp elsewhere: needed + game swap do not fit, Back", 3 * MB + MB / 2, "c:\\gitest\\temp",
         {"Game 4.4 MB on T:\\"}, {IDC_SECOND_BUTTON}, 0},
        {"a small temporary drive, OK", MB, "U:\\", {"Temp 1.0 MB on U:\\ %s %d"}, {IDC_FIRST_BUTTON}, IDC_INSTALL},
        {"a small temporary drive, Back", MB, "U:\\Temp\\", {"Temp 1.0 MB on U:\\ %s %d"}, {IDC_SECOND_BUTTON}, 0},
        {"both warnings, OK to both", 3 * MB + MB / 2, "U:\\",
         {"Game 4.4 MB on T:\\", "Temp 1.0 MB on U:\\ %s %d"}, {IDC_FIRST_BUTTON, IDC_FIRST_BUTTON}, IDC_INSTALL},
        {"both short, Back on the first", 3 * MB + MB / 2, "U:\\", {"Game 4.4 MB on T:\\"}, {IDC_SECOND_BUTTON}, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.why);
        // This must come after UseTestStrings, which points the temporary folder back to C:.
        SetTempFolder(c.temp);
        SetDestination("T:\\Game");
        g_neededBytes = c.needed;
        g_totalBytes = 0;
        Page page = OpenPage();
        REQUIRE(page.window);
        testutil::PostClick(page.window, IDC_INSTALL);
        // The next warning comes once the last is answered. Answer waits until that window is
        // gone, so the search by the same title cannot pick it up again.
        for (size_t i = 0; i < c.warnings.size(); ++i) {
            HWND warning = WaitForMessageDialog();
            REQUIRE(warning);
            CHECK(ItemText(warning, IDC_MESSAGE_TEXT) == c.warnings[i]);
            CHECK(ItemText(warning, IDC_FIRST_BUTTON) == "Okay");
            CHECK(ItemText(warning, IDC_SECOND_BUTTON) == "Prev");
            CHECK(Answer(warning, c.answers[i]));
        }
        // StillOpen goes first so that the page's thread has worked through its messages before
        // the dialogs are counted. The one dialog left is the page itself.
        if (c.result == 0) {
            CHECK(StillOpen(page));
            CHECK(testutil::DialogsOf(GetCurrentProcessId()).size() == 1);   // no further warning
            CHECK(g_totalBytes == 0);
            testutil::PostClick(page.window, IDC_BACK);
            CHECK(PageResult(page) == IDC_BACK);
        } else {
            CHECK(PageResult(page) == c.result);
            CHECK(g_totalBytes == c.needed);
        }
    }
}

TEST_CASE("swap sizes at the largest the table can give are summed in 64 bits: the warnings come, no wrap lets them pass")
{
    UseTestStrings();
    // UseTestStrings sets the swap texts but not these numbers, so the case has to put them back
    // for the cases after it.
    const int savedGame = g_gameSwapBytes, savedTemp = g_tempSwapBytes;
    g_gameSwapBytes = 2147483647;
    g_tempSwapBytes = 2147483647;
    // Needed + both swap sizes (the temporary folder on T: as well) is 4 GB and 1 MB, which
    // 32 bits would wrap to less than 1 MB.
    SetTempFolder("T:\\Temp");
    SetDestination("T:\\Game");
    g_neededBytes = MB;
    g_totalBytes = 0;
    Page page = OpenPage();
    REQUIRE(page.window);
    testutil::PostClick(page.window, IDC_INSTALL);
    HWND game = WaitForMessageDialog();
    REQUIRE(game);
    // 2 x 2147483647 + 1048576 = 4296015870 bytes: 4096 whole megabytes leave 1048574, and 1048574
    // / 104858 gives 9 tenths.
    CHECK(ItemText(game, IDC_MESSAGE_TEXT) == "Game 4096.9 MB on T:\\");
    CHECK(Answer(game, IDC_FIRST_BUTTON));
    HWND temp = WaitForMessageDialog();
    REQUIRE(temp);
    // The second check has the temporary swap alone: 2047 whole megabytes and 1048575 bytes over,
    // again 9 tenths.
    CHECK(ItemText(temp, IDC_MESSAGE_TEXT) == "Temp 2047.9 MB on T:\\ %s %d");
    CHECK(Answer(temp, IDC_FIRST_BUTTON));
    CHECK(PageResult(page) == IDC_INSTALL);
    g_gameSwapBytes = savedGame;
    g_tempSwapBytes = savedTemp;
}

TEST_CASE("Choose: a CD-ROM folder and a drive that does not exist are refused and the browser opens again")
{
    UseTestStrings();
    SetDestination("C:\\gitest\\before");
    g_neededBytes = MB;
    // The part above 2 MB is exactly 3 tenths of 104858 bytes; one byte less would show as 2.2.
    countResult = 2 * MB + 3 * 104858;
    int callsBefore = countCalls;
    Page page = OpenPage();
    REQUIRE(page.window);
    testutil::PostClick(page.window, IDC_CHOOSE);
    // Choose is clicked once. After each refusal is answered the browser comes back by itself, so
    // the next round goes straight to it.
    for (const char* refused : {"R:\\Games\\Game", "Q:\\Games"}) {
        CAPTURE(refused);
        REQUIRE(ChooseInBrowser(refused));
        HWND bad = WaitForMessageDialog();
        REQUIRE(bad);
        CHECK(ItemText(bad, IDC_MESSAGE_TEXT) == "Bad place");
        CHECK(GetDlgItem(bad, IDC_SECOND_BUTTON) == nullptr);
        CHECK(Answer(bad, IDC_FIRST_BUTTON));
    }
    // Neither opening the page with a size already set nor a refused folder may start a count.
    CHECK(countCalls == callsBefore);
    REQUIRE(ChooseInBrowser("T:\\New Game"));
    // The page shows the new path on its own thread after the browser has closed, so the test
    // polls for it.
    CHECK(testutil::Eventually([&] { return ItemText(page.window, IDC_DEST_PATH) == "T:\\New Game"; }));
    CHECK(std::string(g_destPath) == "T:\\New Game");
    CHECK(countCalls == callsBefore + 1);   // counted again for the new folder
    CHECK(g_neededBytes == 2 * MB + 3 * 104858);
    CHECK(ItemText(page.window, IDC_DEST_SPACE) == "Needs 2.3 MB %s %x 100%");
    CHECK_FALSE(testutil::Exists("T:\\New Game"));   // the test made nothing there
    CHECK(StillOpen(page));
    testutil::PostClick(page.window, IDC_BACK);
    CHECK(PageResult(page) == IDC_BACK);
}

TEST_CASE("Choose: a cancelled browser keeps the destination, unless the destination itself is refused")
{
    UseTestStrings();
    // doctest runs the case from its top for each subcase, so this holds for both; the folder
    // accepted in the second is counted as 1 MB.
    countResult = MB;

    SUBCASE("a destination that passes")
    {
        std::string kept = testutil::FreshDir("kept") + "\\Game";
        SetDestination(kept);
        Page page = OpenPage();
        REQUIRE(page.window);
        testutil::PostClick(page.window, IDC_CHOOSE);
        REQUIRE(ChooseInBrowser(""));
        CHECK(StillOpen(page));
        // The page is the one dialog left, so no refusal followed the cancel.
        CHECK(testutil::DialogsOf(GetCurrentProcessId()).size() == 1);
        CHECK(std::string(g_destPath) == kept);
        CHECK(ItemText(page.window, IDC_DEST_PATH) == kept);
        testutil::PostClick(page.window, IDC_BACK);
        CHECK(PageResult(page) == IDC_BACK);
    }
    SUBCASE("a destination on a CD-ROM drive")
    {
        // Set directly, because the browser's check would refuse it. Cancel leaves it as the
        // destination, and it then goes through that same check.
        SetDestination("R:\\Game");
        Page page = OpenPage();
        REQUIRE(page.window);
        testutil::PostClick(page.window, IDC_CHOOSE);
        for (int round = 0; round < 2; ++round) {
            CAPTURE(round);
            // Found here to read its edit box, which starts with the current destination;
            // ChooseInBrowser finds the same window again.
            HWND browser = testutil::WaitForDialog(GetCurrentProcessId(), kBrowserTitle, 5000);
            REQUIRE(browser);
            CHECK(ItemText(browser, IDC_BROWSE_EDIT) == "R:\\Game");
            REQUIRE(ChooseInBrowser(""));
            HWND bad = WaitForMessageDialog();
            REQUIRE(bad);
            CHECK(ItemText(bad, IDC_MESSAGE_TEXT) == "Bad place");
            CHECK(Answer(bad, IDC_FIRST_BUTTON));
        }
        // The second refusal has already opened the browser a third time, so Choose needs no new
        // click.
        std::string chosen = testutil::FreshDir("chosen");
        REQUIRE(ChooseInBrowser(chosen));
        CHECK(testutil::Eventually([&] { return ItemText(page.window, IDC_DEST_PATH) == chosen; }));
        testutil::PostClick(page.window, IDC_INSTALL);
        CHECK(PageResult(page) == IDC_INSTALL);
        CHECK(std::string(g_destPath) == chosen);
    }
}
