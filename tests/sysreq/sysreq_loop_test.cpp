// The page loop's handling of the system requirements page's end codes, with the loop started
// at that page in the test program: Cancel asks to quit and No comes back to it, Back goes to
// the destination page, Ignore goes on to the copy.
#include <doctest/doctest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>

#include "page_loop.h"
#include "page_runner.h"
#include "sysreq_fixture.h"
#include "test_util.h"
#include "wizard_pages.h"
#include "wizard_state.h"

namespace {

// Runs the page loop from the system requirements page while the steps are driven; the
// pages seen, "end" last when the loop ended.
std::vector<std::string> RunLoop(const std::vector<testutil::WizardStep>& steps)
{
    g_setupState = SETUP_SYSREQ;
    g_quitAsked = 0;
    std::vector<std::string> seen;
    HANDLE ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    testutil::RunWithDriver(
        [&]() {
            RunPageLoop(0);
            SetEvent(ended);
        },
        [&](DWORD) { seen = testutil::DriveWizard(GetCurrentProcessId(), ended, steps); });
    CloseHandle(ended);
    return seen;
}

}  // namespace

TEST_CASE("Cancel on the page asks to quit; No shows the page again, Yes the Exit page")
{
    PrepareSetup();
    SetLibraryAnswer({"10", nullptr, nullptr});
    std::vector<std::string> seen = RunLoop({{"sysreq", 1009}, {"asktoquit", 1019}, {"sysreq", 1009},
                                             {"asktoquit", 1018}, {"exit", 1018}});
    SetLibraryAnswer({nullptr, nullptr, nullptr});
    CHECK(seen == std::vector<std::string>{"sysreq", "asktoquit", "sysreq", "asktoquit", "exit", "end"});
    CHECK(g_setupState == SETUP_DONE);
}

TEST_CASE("Back goes to the destination page")
{
    PrepareSetup();
    SetLibraryAnswer({"10", nullptr, nullptr});
    // The destination page, or, while it ends at once with Install, this page again; either
    // way the run ends through Cancel and the quit question.
    std::vector<std::string> seen =
        RunLoop({{"sysreq", 1008}, {"destination|sysreq", 1009}, {"asktoquit", 1018}, {"exit", 1018}});
    SetLibraryAnswer({nullptr, nullptr, nullptr});
    REQUIRE(seen.size() == 5);
    CHECK(seen[0] == "sysreq");
    CHECK((seen[1] == "destination" || seen[1] == "sysreq"));
    CHECK(seen[2] == "asktoquit");
    CHECK(seen[3] == "exit");
    CHECK(seen[4] == "end");
}

TEST_CASE("Ignore goes on to the copy")
{
    PrepareSetup();
    SetLibraryAnswer({"10", nullptr, nullptr});
    // A medium the copy can install from: the remover's strings and an empty data tree.
    std::string medium = testutil::FreshDir("sysreq_loop_medium");
    testutil::WriteFile(medium + "\\uninst_e.dat", "strings");
    REQUIRE(CreateDirectoryA((medium + "\\data").c_str(), nullptr));
    SetCurrentDirectoryA(medium.c_str());
    strcpy(g_destPath, testutil::FreshDir("sysreq_loop_destination").c_str());
    g_cancelled = 0;
    std::vector<std::string> seen = RunLoop({{"sysreq", 1013}});
    SetLibraryAnswer({nullptr, nullptr, nullptr});
    SetCurrentDirectoryA("C:\\");
    // The copy page, or, while it ends at once, the Finish page; the loop then ends.
    std::string pages;
    for (const std::string& page : seen) pages += page + " ";
    CAPTURE(pages);
    REQUIRE(seen.size() >= 3);
    CHECK(seen[0] == "sysreq");
    CHECK((seen[1] == "copy" || seen[1] == "finish"));
    CHECK(seen.back() == "end");
}

namespace {

// Set by a hook on the loop's thread when a window of the page's problem list is made.
bool s_listMade;

LRESULT CALLBACK NoteCreation(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTA* made = reinterpret_cast<const CBT_CREATEWNDA*>(lParam)->lpcs;
        if ((made->style & WS_CHILD) && made->hMenu == (HMENU)(INT_PTR)1005) s_listMade = true;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

TEST_CASE("when every test passes the page is never made: the loop goes on to the copy")
{
    PrepareSetup();
    SetLibraryAnswer({"9999", "9999", "9999"});
    std::string medium = testutil::FreshDir("sysreq_loop_medium");
    testutil::WriteFile(medium + "\\uninst_e.dat", "strings");
    REQUIRE(CreateDirectoryA((medium + "\\data").c_str(), nullptr));
    SetCurrentDirectoryA(medium.c_str());
    strcpy(g_destPath, testutil::FreshDir("sysreq_loop_destination").c_str());
    g_cancelled = 0;
    g_setupState = SETUP_SYSREQ;
    g_quitAsked = 0;
    s_listMade = false;
    std::vector<std::string> seen;
    HANDLE ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    testutil::RunWithDriver(
        [&]() {
            HHOOK hook = SetWindowsHookExA(WH_CBT, NoteCreation, nullptr, GetCurrentThreadId());
            RunPageLoop(0);
            UnhookWindowsHookEx(hook);
            SetEvent(ended);
        },
        [&](DWORD) { seen = testutil::DriveWizard(GetCurrentProcessId(), ended, {}); });
    CloseHandle(ended);
    SetLibraryAnswer({nullptr, nullptr, nullptr});
    SetCurrentDirectoryA("C:\\");
    std::string pages;
    for (const std::string& page : seen) pages += page + " ";
    CAPTURE(pages);
    CHECK_FALSE(s_listMade);
    REQUIRE(seen.size() >= 2);
    CHECK((seen[0] == "copy" || seen[0] == "finish"));
    CHECK(seen.back() == "end");
}
