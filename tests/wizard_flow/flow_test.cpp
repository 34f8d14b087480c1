// The wizard's pages through setup.exe: Welcome and the quit question, the DirectX check,
// a string table that cannot be used, the placement of the pages, and the message dialogs'
// deafness to Escape and the close box. Every run ends with exit code 0.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "gui_driver.h"
#include "page_runner.h"
#include "setup_run.h"
#include "test_util.h"

namespace {

typedef std::vector<std::string> Pages;

// Only the DirectX version is chosen here; the other answers keep their defaults. The version is
// passed as text, so a row can also give 4294967295.
LibraryAnswers DirectX(const char* version)
{
    LibraryAnswers answers;
    answers.dxver = version;
    return answers;
}

// The registration program's presence is all the registration offer looks at.
void OfferRegistration(const std::string& medium) { testutil::WriteFile(medium + "\\register.exe", "stand-in"); }

}  // namespace

// The DirectX cases below expect the registration page, which is offered only on a system with
// this locale. On another system this check fails as well and points to the cause.
TEST_CASE("setup runs under English (United States)")
{
    CHECK(GetSystemDefaultLCID() == 0x0409);
}

TEST_CASE("Welcome: Cancel and No give Welcome again; Cancel and Yes give the Exit page, then the end")
{
    std::string medium = StageMedium("flow_welcome");
    // A step names a page and the control to press on it. On welcome 1019 is Cancel; on asktoquit
    // 1019 is No and 1018 is Yes. The pages seen have one entry more than the steps, the closing
    // "end".
    SetupRun run = RunSetup(medium, {{"welcome", 1019}, {"asktoquit", 1019}, {"welcome", 1019}, {"asktoquit", 1018},
                                     {"exit", 1018}});
    CHECK(run.pages == Pages{"welcome", "asktoquit", "welcome", "asktoquit", "exit", "end"});
    CHECK(run.exitCode == 0);
}

TEST_CASE("the DirectX warning comes for any version below 1280, compared unsigned, and for a missing dxver.dll")
{
    struct Case {
        const char* what;
        const char* version;   // null: dxver.dll removed from the medium
        bool warning;
    };
    // 1279 and 1280 lie on either side of the limit. 4294967295 read as a signed 32-bit number
    // would be -1, below 1280, and would bring the warning; the row expects none.
    const Case cases[] = {
        {"0", "0", true},
        {"1279", "1279", true},
        {"exactly 1280", "1280", false},
        {"the largest unsigned number", "4294967295", false},
        {"no dxver.dll", nullptr, true},
    };
    for (const Case& c : cases) {
        INFO(c.what);
        std::string medium = StageMedium("flow_directx");
        // With register.exe on the medium the page after the check is "ereg", one fixed name,
        // whereas without it the next page may be "destination" or "sysreq".
        OfferRegistration(medium);
        if (!c.version) REQUIRE(DeleteFileA((medium + "\\dxver.dll").c_str()));
        // Continue goes on: the page after the check is the registration page.
        std::vector<testutil::WizardStep> steps = {{"welcome", 1018}};
        if (c.warning) steps.push_back({"directx", 1018});
        // 1008 goes back to Welcome, and Cancel there leads to the quit question without another
        // DirectX check. The warning is therefore seen once at most, and the run ends without
        // reaching the destination page.
        steps.push_back({"ereg", 1008});
        steps.push_back({"welcome", 1019});
        steps.push_back({"asktoquit", 1018});
        steps.push_back({"exit", 1018});
        SetupRun run = RunSetup(medium, steps, DirectX(c.version ? c.version : "0"));
        Pages expected = c.warning ? Pages{"welcome", "directx", "ereg", "welcome", "asktoquit", "exit", "end"}
                                   : Pages{"welcome", "ereg", "welcome", "asktoquit", "exit", "end"};
        CHECK(Joined(run.pages) == Joined(expected));
        CHECK(run.exitCode == 0);
    }
}

TEST_CASE("Cancel on the DirectX warning ends setup at once, without the Exit page")
{
    std::string medium = StageMedium("flow_directx_cancel");
    // 1019 on this page leads straight to the end, unlike Cancel on Welcome, which asks first and
    // then shows the Exit page.
    SetupRun run = RunSetup(medium, {{"welcome", 1018}, {"directx", 1019}}, DirectX("0"));
    CHECK(run.pages == Pages{"welcome", "directx", "end"});
    CHECK(run.exitCode == 0);
}

TEST_CASE("Continue on the DirectX warning goes on to the destination page when registration is not offered")
{
    std::string medium = StageMedium("flow_directx_continue");
    // 1279 is the highest version that still brings the warning. No step answers the page after
    // it, so the checks fix only the start of the list and its last entry.
    SetupRun run = RunSetup(medium, {{"welcome", 1018}, {"directx", 1018}}, DirectX("1279"));
    REQUIRE(run.pages.size() >= 3);
    CHECK(run.pages[1] == "directx");
    // The destination page, or the page after it while it ends at once with Install.
    CHECK((run.pages[2] == "destination" || run.pages[2] == "sysreq"));
    CHECK(run.pages.back() == "end");
    CHECK(run.exitCode == 0);
}

namespace {

// A run whose string table cannot be used: the pages seen, the box's text, and how many
// visible windows setup had while the box was up.
struct RefusedRun {
    SetupRun run;
    std::string text;
    // Stays 0 when the box never appears, so a check for exactly 1 also fails in that case.
    size_t windows = 0;
};

RefusedRun RunRefused(const std::string& medium)
{
    RefusedRun refused;
    // Control 0 goes with a handler that presses the button itself. The handler must read the text
    // and count the windows before pressing OK, since the box is gone afterwards. The count
    // includes the box, so 1 means setup shows nothing else.
    refused.run = RunSetup(medium, {{"messagebox", 0, [&](HWND box) {
                                         refused.text = testutil::ItemText(box, testutil::MESSAGE_BOX_TEXT_ID);
                                         for (const testutil::TopWindow& w : testutil::TopLevelWindows())
                                             if (w.processId == CurrentSetupProcess() && w.visible) ++refused.windows;
                                         testutil::PressAndWait(box, IDOK);
                                     }}});
    return refused;
}

}  // namespace

TEST_CASE("a missing strings.dat or a missing name: the reader's box and nothing else, exit code 0")
{
    std::string medium = StageMedium("flow_no_strings");
    REQUIRE(DeleteFileA((medium + "\\strings.dat").c_str()));
    RefusedRun missingFile = RunRefused(medium);
    CHECK(missingFile.run.pages == Pages{"messagebox", "end"});
    CHECK(missingFile.text == "File not found");
    CHECK(missingFile.windows == 1);   // no background window, no page
    CHECK(missingFile.run.exitCode == 0);

    // kMissing takes szEreg out of the staged string table. The name belongs to a later page, yet
    // the box comes before Welcome, so a missing name is noticed before any page is shown.
    RefusedRun missingName = RunRefused(StageMedium("flow_missing_name", {{"szEreg", testutil::kMissing}}));
    CHECK(missingName.run.pages == Pages{"messagebox", "end"});
    CHECK(missingName.text == "Error: could not find string szEreg in the strings file.");
    CHECK(missingName.windows == 1);
    CHECK(missingName.run.exitCode == 0);
}

TEST_CASE("pages are placed by szDLG_xPercent and szDLG_yPercent and kept on the screen")
{
    RECT screen = testutil::WindowRect(GetDesktopWindow());
    struct Case {
        const char* x;
        const char* y;
    };
    const Case cases[] = {{"0", "100"}, {"150", "-20"}, {"50", "50"}, {"33", "67"}};
    for (const Case& c : cases) {
        INFO(c.x);
        INFO(c.y);
        std::string medium = StageMedium("flow_placement", {{"szDLG_xPercent", c.x}, {"szDLG_yPercent", c.y}});
        // Starts empty so that the width stays 0 if the handler never ran; the REQUIRE below then
        // stops the test before zeros are compared.
        RECT page = {0, 0, 0, 0};
        SetupRun run = RunSetup(medium, {{"welcome", 0, [&](HWND dialog) {
                                              page = testutil::WindowRect(dialog);
                                              testutil::PressAndWait(dialog, 1019);
                                          }}});
        CHECK(run.exitCode == 0);
        int w = page.right - page.left, h = page.bottom - page.top;
        REQUIRE(w > 0);
        long x = atol(c.x), y = atol(c.y);
        // The product is formed before the division, since 33 / 100 alone would be 0. On a screen
        // 1024 wide, a page 400 wide at 150 percent gets 624 * 150 / 100 = 936; it would end at
        // 1336, so the limit below moves it back to 624. A percentage of -20 gives a negative top,
        // which becomes 0.
        long left = (screen.right - screen.left - w) * x / 100, top = (screen.bottom - screen.top - h) * y / 100;
        if (left < 0) left = 0;
        if (top < 0) top = 0;
        if (left + w > screen.right) left = screen.right - w;
        if (top + h > screen.bottom) top = screen.bottom - h;
        CHECK(page.left == left);
        CHECK(page.top == top);
    }
}

namespace {

// Escape, the close command and a close request sent to a message dialog; true when it is
// still open afterwards.
bool IgnoresEscapeAndClose(HWND dialog)
{
    // The key goes to the first button, as a user's key press would reach a control and not the
    // dialog itself. The two close requests are posted to the dialog.
    testutil::PressKey(GetDlgItem(dialog, 1018), VK_ESCAPE);
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    // Posted messages return before they are handled, so the dialog gets 300 ms in which it could
    // close; looking at once would find it open in any case.
    Sleep(300);
    return IsWindowVisible(dialog) != 0;
}

}  // namespace

TEST_CASE("Escape and the close box do nothing on the message dialogs; Enter presses the first button")
{
    std::string medium = StageMedium("flow_escape");
    std::vector<std::string> kept;
    auto check = [&](const char* page, bool enter) {
        // page and enter are captured by value because they end with this call, while the step
        // runs later inside RunSetup. kept is captured by reference and must outlive the run.
        return testutil::WizardStep{page, 0, [&kept, page, enter](HWND dialog) {
                                        if (IgnoresEscapeAndClose(dialog)) kept.push_back(page);
                                        if (enter) {
                                            testutil::PressKey(GetDlgItem(dialog, 1018), VK_RETURN);
                                            // Waits for the dialog to go, as PressAndWait does on
                                            // the other path, so that the next step does not meet
                                            // this page again.
                                            testutil::WaitUntilGone(dialog);
                                        } else {
                                            testutil::PressAndWait(dialog, 1018);
                                        }
                                    }};
    };
    // DirectX "0" is needed to bring up the warning page. "destination|sysreq" accepts either
    // page, and 1009 there leads to the quit question; pages[2] is left unchecked because its name
    // may be either one.
    SetupRun run = RunSetup(medium, {check("welcome", true), check("directx", false), {"destination|sysreq", 1009},
                                     check("asktoquit", false), check("exit", false)},
                            DirectX("0"));
    REQUIRE(run.pages.size() == 6);
    CHECK(run.pages[0] == "welcome");
    CHECK(run.pages[1] == "directx");
    CHECK(run.pages[3] == "asktoquit");
    CHECK(run.pages[4] == "exit");
    CHECK(run.pages[5] == "end");
    // A page that closed on Escape or on a close request would be missing from kept, so this names
    // the four pages in order.
    CHECK(kept == std::vector<std::string>{"welcome", "directx", "asktoquit", "exit"});
    CHECK(run.exitCode == 0);
}
