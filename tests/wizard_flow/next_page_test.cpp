// The Destination page made while the player reads Welcome: at the first OK it is up before
// Welcome has gone, when it is the page that follows (the early DirectX check passed, no
// registration page); otherwise the pages come as ever. Made this way it is the same page:
// the focus is on Install, and Enter presses it; Back gives Welcome, whose next OK (the
// DirectX check made again after it) gives the page made meanwhile once Welcome has gone;
// Cancel and No give the page again.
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

enum { FIRST = 1018, SECOND = 1019, INSTALL = 1002, BACK = 1008, CANCEL = 1009 };

// The player reads Welcome (long enough for the page, the count and the DirectX check made
// meanwhile) and presses OK; true when the Destination page was up as the press returned.
bool DestinationUpAtOk(HWND welcome)
{
    Sleep(400);
    testutil::ClickButton(welcome, FIRST);   // returns once Welcome has handled the press
    bool up = false;
    for (HWND dialog : testutil::DialogsOf(CurrentSetupProcess()))
        if (testutil::PageName(dialog) == "destination") up = true;
    testutil::WaitUntilGone(welcome);
    return up;
}

}  // namespace

TEST_CASE("the Destination page is up at Welcome's OK only when it is the page that follows")
{
    struct Case {
        const char* what;
        const char* directx;
        bool registration;
        bool up;
        const char* next;
    };
    const Case cases[] = {
        {"the DirectX check passes", "1280", false, true, "destination"},
        {"the DirectX check fails", "1279", false, false, "directx"},
        {"the registration page comes first", "1280", true, false, "ereg"},
    };
    for (const Case& c : cases) {
        INFO(c.what);
        std::string medium = StageMedium("flow_next_page");
        if (c.registration) testutil::WriteFile(medium + "\\register.exe", "stand-in");
        std::vector<bool> up;
        LibraryAnswers answers;
        answers.dxver = c.directx;
        SetupRun run = RunSetup(medium, {{"welcome", 0, [&](HWND welcome) { up.push_back(DestinationUpAtOk(welcome)); }}},
                                answers);
        CHECK(up == std::vector<bool>{c.up});
        REQUIRE(run.pages.size() >= 2);
        CHECK(run.pages[1] == c.next);
        CHECK(run.exitCode == 0);
    }
}

TEST_CASE("the Destination page made ahead is the page: Back gives Welcome, Cancel and No give the page again")
{
    std::string medium = StageMedium("flow_next_page_steps");
    std::vector<bool> up;
    auto ok = [&](HWND welcome) { up.push_back(DestinationUpAtOk(welcome)); };
    SetupRun run = RunSetup(medium, {{"welcome", 0, ok}, {"destination", BACK}, {"welcome", 0, ok},
                                     {"destination", CANCEL}, {"asktoquit", SECOND}, {"destination", CANCEL},
                                     {"asktoquit", FIRST}, {"exit", FIRST}});
    CHECK(Joined(run.pages) == Joined({"welcome", "destination", "welcome", "destination", "asktoquit", "destination",
                                       "asktoquit", "exit", "end"}));
    CHECK(up == std::vector<bool>{true, false});
    CHECK(run.exitCode == 0);
}

TEST_CASE("the Destination page made ahead has the focus on Install and takes the keys as a dialog: Enter presses it")
{
    std::string medium = StageMedium("flow_next_page_enter");
    std::vector<bool> up;
    bool focused = false;
    SetupRun run = RunSetup(medium, {{"welcome", 0, [&](HWND welcome) { up.push_back(DestinationUpAtOk(welcome)); }},
                                     {"destination", 0, [&](HWND page) {
                                          HWND install = GetDlgItem(page, INSTALL);
                                          focused = testutil::GetsFocus(GetWindowThreadProcessId(page, nullptr), install);
                                          testutil::PressKey(install, VK_RETURN);
                                          testutil::WaitUntilGone(page);
                                      }}});
    CHECK(up == std::vector<bool>{true});
    CHECK(focused);
    // The processor fails the requirements: their page follows Install.
    REQUIRE(run.pages.size() >= 3);
    CHECK(run.pages[2] == "sysreq");
    CHECK(run.exitCode == 0);
}
