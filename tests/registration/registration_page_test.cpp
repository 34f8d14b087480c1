// The registration page opened in the test program: its texts and fonts, its three ends, the
// contest button that opens contest.url and keeps the page, Escape ignored.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "gui_driver.h"
#include "page_runner.h"
#include "registration_page.h"
#include "test_util.h"
#include "url_handler.h"
#include "wizard_pages.h"
#include "wizard_state.h"

namespace {

// Sets the globals that the page is run with: the module instance, the font and the setup strings.
// Call it before OpenEreg or RunPage; `overrides` replaces single texts of the standard set.
void PrepareSetup(const testutil::SetupTexts& overrides = testutil::SetupTexts())
{
    g_hInstance = GetModuleHandleA(nullptr);
    // Being static, the font is created on the first call and shared by the later ones, so g_hFont
    // keeps the same handle through all the tests.
    static HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Courier New");
    g_hFont = font;
    testutil::AssignSetupStrings(testutil::WizardTexts(overrides));
}

// What the driver saw in the page. The flags start false, so a check on them fails if the driver
// never got as far as setting them.
struct EregView {
    std::string title, registerNow, registerLater, back, contest;
    bool dialogFont = false;
    bool escapeKept = false;
    bool keptAfterContest = false;
    RECT rect = {0, 0, 0, 0};
};

// Opens the page; the driver reads it, presses Escape, presses the contest button `contests`
// times, then ends it with `press` (0: the Enter key).
INT_PTR OpenEreg(int press, int contests, EregView* view)
{
    bool shown = false;
    INT_PTR result = testutil::RunPage("EREG_DLG", RegistrationPageProc,
        [&](HWND dialog) {
            view->title = testutil::WindowText(dialog);
            view->registerNow = testutil::ItemText(dialog, 1010);
            view->registerLater = testutil::ItemText(dialog, 1007);
            view->back = testutil::ItemText(dialog, 1008);
            view->contest = testutil::ItemText(dialog, 1022);
            view->rect = testutil::WindowRect(dialog);
            // Starts true and is combined with each of the four buttons, so a single button with
            // another font leaves it false.
            view->dialogFont = true;
            for (int id : {1010, 1007, 1008, 1022})
                view->dialogFont = view->dialogFont && (HFONT)SendDlgItemMessageA(dialog, id, WM_GETFONT, 0, 0) == g_hFont;
            HWND registerNow = GetDlgItem(dialog, 1010);
            testutil::PressKey(registerNow, VK_ESCAPE);
            // Gives the page time to close if it did react to Escape; looking at once could find
            // it still visible.
            Sleep(300);
            view->escapeKept = IsWindowVisible(dialog) != 0;
            for (int i = 0; i < contests; ++i) testutil::PostClick(dialog, 1022);
            if (contests) {
                // Called for its wait, with the result dropped: it returns once that many openings
                // are logged or the time is up. The log must have been emptied before the page was
                // opened, or old lines would end the wait early.
                LoggedOpenings((size_t)contests);
                view->keptAfterContest = IsWindowVisible(dialog) != 0;
            }
            // Zero sends Enter to the Register now button instead of clicking one, which is why
            // the test of the ends pairs press 0 with the result 1010.
            if (press) testutil::ClickButton(dialog, press);
            else testutil::PressKey(registerNow, VK_RETURN);
        },
        &shown);
    CHECK(shown);
    return result;
}

}  // namespace

TEST_CASE("the registration page shows its texts in the dialog font and is placed by the table")
{
    // Zero percent on both axes should put the window at the top left corner of the screen, which
    // the checks on left and top confirm.
    PrepareSetup({{"szDLG_xPercent", "0"}, {"szDLG_yPercent", "0"}});
    EregView view;
    CHECK(OpenEreg(1007, 0, &view) == 1007);
    CHECK(view.title == "Registration page title");
    CHECK(view.registerNow == "Register now label");
    CHECK(view.registerLater == "Register later label");
    CHECK(view.back == "Back label");
    CHECK(view.contest == "Contest label");
    CHECK(view.dialogFont);
    CHECK(view.escapeKept);
    CHECK(view.rect.left == 0);
    CHECK(view.rect.top == 0);
}

TEST_CASE("Register now, Register later, Back and the Enter key end the page with their codes")
{
    PrepareSetup();
    const struct {
        int press;
        INT_PTR result;
    } ends[] = {{1010, 1010}, {1007, 1007}, {1008, 1008}, {0, 1010}};
    for (const auto& end : ends) {
        CAPTURE(end.press);
        EregView view;
        CHECK(OpenEreg(end.press, 0, &view) == end.result);
    }
}

TEST_CASE("the contest button opens contest.url from the setup folder each time and keeps the page")
{
    PrepareSetup();
    std::string medium = testutil::FreshDir("ereg_medium");
    testutil::WriteFile(medium + "\\contest.url", "[InternetShortcut]\r\nURL=http://contest.example/\r\n");
    // The page is expected to find contest.url through the current folder, so this has to be set
    // before the page opens.
    SetCurrentDirectoryA(medium.c_str());
    // Empties the log, so the two clicks below account for its two lines.
    RegisterUrlLogger();
    EregView view;
    CHECK(OpenEreg(1007, 2, &view) == 1007);
    SetCurrentDirectoryA("C:\\");
    CHECK(view.keptAfterContest);
    // Read again after the page has ended: an extra opening logged by then makes the size differ
    // from 2.
    std::vector<std::string> openings = LoggedOpenings(2);
    REQUIRE(openings.size() == 2);
    for (const std::string& line : openings) {
        CAPTURE(line);
        // The quote and '|' after the name show that it ends the last quoted argument. A bare name
        // and a full path both match, as in "C:\x\contest.url"|C:\x.
        CHECK(line.find("contest.url\"|") != std::string::npos);
        CHECK(lstrcmpiA(line.substr(line.find('|') + 1).c_str(), medium.c_str()) == 0);
    }
}

TEST_CASE("without contest.url the contest button opens nothing: the shell says so and the page stays")
{
    PrepareSetup();
    SetCurrentDirectoryA(testutil::FreshDir("ereg_empty_medium").c_str());
    RegisterUrlLogger();
    bool kept = false;
    std::string report;
    INT_PTR result = testutil::RunPage("EREG_DLG", RegistrationPageProc, [&](HWND dialog) {
        testutil::PostClick(dialog, 1022);
        // The box is looked for in this very process, since the page runs inside the test program.
        // It is answered before the page is ended with Back.
        HWND box = testutil::WaitForMessageBox(GetCurrentProcessId(), 5000);
        if (box) {
            report = testutil::ItemText(box, testutil::MESSAGE_BOX_TEXT_ID);
            testutil::PostClick(box, IDOK);
            testutil::WaitUntilGone(box);
        }
        // Leaves the page a moment to close after the box is gone, so that its still being visible
        // means it really stayed.
        Sleep(200);
        kept = IsWindowVisible(dialog) != 0;
        testutil::ClickButton(dialog, 1008);
    });
    SetCurrentDirectoryA("C:\\");
    // The wording is the shell's own, so it is printed rather than compared.
    MESSAGE("the shell said: " << report);
    CHECK(kept);
    CHECK(result == 1008);
    // Waits the full 500 ms for a line that should not come, so a late start of the handler would
    // still be noticed.
    CHECK(LoggedOpenings(1, 500).empty());
}
