// Closing setup from outside its pages, as End Task (a close request to the background
// window, the one window the task list shows), a page's own close box, and the end of the
// Windows session do it: on every page the page's own Cancel, during the copy the copy page's
// quit question; the session end is refused only while the copy runs. Each run ends on the
// Exit page (or at once, where Cancel ends setup), never spinning without a window, and a
// quit during the copy leaves nothing behind.
#include <doctest/doctest.h>
#include <windows.h>
#include <map>
#include <string>
#include <vector>

#include "gui_driver.h"
#include "program_entries.h"
#include "shell_links.h"
#include "setup_run.h"
#include "test_util.h"
#include "uninstall_engine.h"

namespace {

typedef std::vector<std::string> Pages;
typedef testutil::WizardStep Step;

enum { FIRST = 1018, SECOND = 1019, INSTALL = 1002, CHOOSE = 1003, CANCEL = 1009, IGNORE_BUTTON = 1013 };

HWND Background() { return SetupBackground(CurrentSetupProcess()); }

// End Task: the close request to the background window; true when the page went.
bool EndTask(HWND page)
{
    HWND background = Background();
    if (!background) return false;
    PostMessageA(background, WM_CLOSE, 0, 0);
    return testutil::WaitUntilGone(page, 5000);
}

// The page's own close box.
bool CloseBox(HWND page)
{
    PostMessageA(page, WM_CLOSE, 0, 0);
    return testutil::WaitUntilGone(page, 5000);
}

Step Closed(const char* page, bool (*how)(HWND), std::vector<std::string>* failed)
{
    return Step{page, 0, [page, how, failed](HWND dialog) {
                    if (!how(dialog)) failed->push_back(page);
                }};
}

// The answer of a window to the session's end question (1 yes, 0 no, -1 none).
int SessionEndAnswer(HWND window)
{
    DWORD_PTR answer = 0;
    if (!window || !SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 3000, &answer)) return -1;
    return answer ? 1 : 0;
}

HWND WaitForOwnPage(const std::string& name, DWORD timeoutMs = 10000)
{
    DWORD start = GetTickCount();
    do {
        for (HWND d : testutil::DialogsOf(CurrentSetupProcess()))
            if (testutil::PageName(d) == name) return d;
        Sleep(1);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

}  // namespace

TEST_CASE("End Task and the close box on every page are that page's Cancel: the quit question, and No comes back")
{
    struct Case {
        const char* what;
        bool registration;
        std::vector<Step> steps;
        Pages expected;
    };
    std::vector<std::string> failed;
    std::vector<Case> cases = {
        {"Welcome: End Task", false,
         {Closed("welcome", EndTask, &failed), {"asktoquit", SECOND}, {"welcome", SECOND}, {"asktoquit", FIRST},
          {"exit", FIRST}},
         {"welcome", "asktoquit", "welcome", "asktoquit", "exit", "end"}},
        {"Destination: End Task, then its close box", false,
         {{"welcome", FIRST}, Closed("destination", EndTask, &failed), {"asktoquit", SECOND},
          Closed("destination", CloseBox, &failed), {"asktoquit", FIRST}, {"exit", FIRST}},
         {"welcome", "destination", "asktoquit", "destination", "asktoquit", "exit", "end"}},
        {"System requirements: End Task, then its close box", false,
         {{"welcome", FIRST}, {"destination", INSTALL}, Closed("sysreq", EndTask, &failed), {"asktoquit", SECOND},
          Closed("sysreq", CloseBox, &failed), {"asktoquit", FIRST}, {"exit", FIRST}},
         {"welcome", "destination", "sysreq", "asktoquit", "sysreq", "asktoquit", "exit", "end"}},
        {"Registration (no Cancel of its own): End Task, then its close box", true,
         {{"welcome", FIRST}, Closed("ereg", EndTask, &failed), {"asktoquit", SECOND}, Closed("ereg", CloseBox, &failed),
          {"asktoquit", FIRST}, {"exit", FIRST}},
         {"welcome", "ereg", "asktoquit", "ereg", "asktoquit", "exit", "end"}},
        {"the Exit page: End Task is its OK", false,
         {{"welcome", SECOND}, {"asktoquit", FIRST}, Closed("exit", EndTask, &failed)},
         {"welcome", "asktoquit", "exit", "end"}},
    };
    for (const Case& c : cases) {
        INFO(c.what);
        failed.clear();
        std::string medium = StageMedium("flow_close");
        if (c.registration) testutil::WriteFile(medium + "\\register.exe", "stand-in");
        SetupRun run = RunSetup(medium, c.steps);
        CHECK(Joined(run.pages) == Joined(c.expected));
        CHECK(failed.empty());
        CHECK(run.exitCode == 0);
    }
}

TEST_CASE("End Task on the DirectX warning is its Cancel (setup ends); on the quit question it changes nothing")
{
    SUBCASE("the DirectX warning")
    {
        LibraryAnswers old;
        old.dxver = "0";
        std::vector<std::string> failed;
        SetupRun run = RunSetup(StageMedium("flow_close_directx"), {{"welcome", FIRST}, Closed("directx", EndTask, &failed)}, old);
        CHECK(Joined(run.pages) == Joined({"welcome", "directx", "end"}));
        CHECK(failed.empty());
        CHECK(run.exitCode == 0);
    }
    SUBCASE("the quit question")
    {
        bool stayed = false;
        SetupRun run = RunSetup(StageMedium("flow_close_question"),
                                {{"welcome", SECOND}, {"asktoquit", 0, [&](HWND question) {
                                     PostMessageA(Background(), WM_CLOSE, 0, 0);
                                     Sleep(500);
                                     stayed = IsWindowVisible(question) != 0;
                                     testutil::PressAndWait(question, SECOND);
                                 }},
                                 {"welcome", SECOND}, {"asktoquit", FIRST}, {"exit", FIRST}});
        CHECK(stayed);
        CHECK(Joined(run.pages) == Joined({"welcome", "asktoquit", "welcome", "asktoquit", "exit", "end"}));
    }
}

TEST_CASE("End Task while the folder browser is open cancels the browser; the next one is the destination page's Cancel")
{
    bool browserClosed = false, pageStayed = false;
    SetupRun run = RunSetup(StageMedium("flow_close_browser"),
                            {{"welcome", FIRST}, {"destination", 0, [&](HWND page) {
                                 testutil::PostClick(page, CHOOSE);
                                 HWND browser = testutil::WaitForDialog(CurrentSetupProcess(), "Choose Destination");
                                 if (!browser) return;
                                 PostMessageA(Background(), WM_CLOSE, 0, 0);
                                 browserClosed = testutil::WaitUntilGone(browser, 5000);
                                 Sleep(300);
                                 pageStayed = IsWindowVisible(page) && IsWindowEnabled(page);
                                 EndTask(page);
                             }},
                             {"asktoquit", FIRST}, {"exit", FIRST}});
    CHECK(browserClosed);
    CHECK(pageStayed);
    CHECK(Joined(run.pages) == Joined({"welcome", "destination", "asktoquit", "exit", "end"}));
}

TEST_CASE("the end of the Windows session: allowed on the pages, refused while the copy runs")
{
    int atWelcome = -2, atWelcomePage = -2;
    SetupRun run = RunSetup(StageMedium("flow_session_pages"), {{"welcome", 0, [&](HWND page) {
                                                                     atWelcome = SessionEndAnswer(Background());
                                                                     atWelcomePage = SessionEndAnswer(page);
                                                                     testutil::PressAndWait(page, SECOND);
                                                                 }},
                                                                {"asktoquit", FIRST}, {"exit", FIRST}});
    CHECK(atWelcome == 1);
    CHECK(atWelcomePage == 1);
    CHECK(run.exitCode == 0);
}

namespace {

const unsigned kLargeFile = 192u << 20;

// A medium with one large data file, so that the copy lasts long enough to be interrupted
// (the driver takes a page only once it has stood for 50 ms), and the remover's strings.
std::string StageLargeMedium(const std::string& name)
{
    std::string medium = StageMedium(name);
    CreateDirectoryA((medium + "\\data").c_str(), nullptr);
    testutil::WriteFile(medium + "\\data\\help.txt", "help");
    testutil::WriteFile(medium + "\\data\\large.bin", std::string(kLargeFile, 'L'));
    testutil::WriteFile(medium + "\\uninst_e.dat", "the remover's strings");
    return medium;
}

std::string DefaultDestination()
{
    std::string programs =
        testutil::RegGet(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir").c_str();
    return programs + "\\Flow Company\\Flow Game";
}

struct CopyClose {
    int backgroundAnswer = -2, pageAnswer = -2;   // to the session's end, during the copy
    bool underWay = false, question = false;
    bool endSession = false;        // the Windows session is ended while the question is open
    bool survivedSessionEnd = false;
};

// During the copy: the session end asked of both windows, then the close request by `how`
// once the large file is under way, and the quit question answered.
Step CloseDuringCopy(const std::string& dest, bool endTask, int answer, CopyClose* seen)
{
    return Step{"copy", 0, [=](HWND page) {
                    std::string large = dest + "\\large.bin";
                    DWORD start = GetTickCount();
                    while (!testutil::Exists(large) && IsWindow(page) && GetTickCount() - start < 30000) Sleep(1);
                    seen->underWay = testutil::Exists(large) && IsWindow(page);
                    if (endTask) PostMessageA(Background(), WM_CLOSE, 0, 0);
                    else PostMessageA(page, WM_CLOSE, 0, 0);
                    HWND question = WaitForOwnPage("asktoquit");
                    seen->question = question != nullptr;
                    // The copy holds still while the question is open: the session's end is
                    // asked now, while it certainly runs.
                    seen->backgroundAnswer = SessionEndAnswer(Background());
                    seen->pageAnswer = SessionEndAnswer(page);
                    if (seen->endSession && question) {
                        ExitWindowsEx(EWX_LOGOFF, 0);
                        Sleep(3000);
                        seen->survivedSessionEnd = IsWindow(question) && IsWindow(page);
                    }
                    if (question) testutil::PressAndWait(question, answer);
                    testutil::WaitUntilGone(page, 120000);
                }};
}

}  // namespace

TEST_CASE("End Task during the copy: the copy page's quit question; Yes rolls back to nothing, No finishes the installation")
{
    std::string dest = DefaultDestination();
    std::string company = dest.substr(0, dest.rfind('\\'));
    testutil::RemoveTree(company);
    std::map<std::string, DWORD> sharedBefore = testutil::SharedDllValues();
    size_t entriesBefore = testutil::ProgramEntries().size();

    SUBCASE("End Task, Yes")
    {
        CopyClose seen;
        SetupRun run = RunSetup(StageLargeMedium("flow_close_copy"),
                                {{"welcome", FIRST}, {"destination", INSTALL}, {"sysreq", IGNORE_BUTTON},
                                 CloseDuringCopy(dest, true, FIRST, &seen), {"exit", FIRST}});
        CHECK(Joined(run.pages) == Joined({"welcome", "destination", "sysreq", "copy", "exit", "end"}));
        CHECK(seen.underWay);
        CHECK(seen.question);
        CHECK(seen.backgroundAnswer == 0);
        CHECK(seen.pageAnswer == 0);
        CHECK(run.exitCode == 0);
        CHECK_FALSE(testutil::Exists(company));
        CHECK(testutil::ProgramEntries().size() == entriesBefore);
        CHECK(testutil::SharedDllValues() == sharedBefore);   // every value as the run found it
    }
    SUBCASE("the page's close box, No; the Windows session ended meanwhile is refused; the game installs")
    {
        CopyClose seen;
        seen.endSession = true;
        SetupRun run = RunSetup(StageLargeMedium("flow_close_copy_no"),
                                {{"welcome", FIRST}, {"destination", INSTALL}, {"sysreq", IGNORE_BUTTON},
                                 CloseDuringCopy(dest, false, SECOND, &seen), {"finish", FIRST}});
        CHECK(Joined(run.pages) == Joined({"welcome", "destination", "sysreq", "copy", "finish", "end"}));
        CHECK(seen.question);
        CHECK(seen.survivedSessionEnd);
        CHECK(testutil::ListedSize(dest + "\\large.bin") == kLargeFile);
        std::string log = dest + "\\uninstall\\Flow Game.log";
        CHECK(testutil::ProgramEntriesForLog(log).size() == 1);
        // Removed again, as the remover would.
        char* logs = nullptr;
        UninstallFromLog(log.c_str(), &logs, nullptr, nullptr);
        REQUIRE(logs);
        UninstallFromLog(logs, nullptr, nullptr, nullptr);
        free(logs);
        testutil::RemoveTree(testutil::ProgramsFolder() + "\\" + "value of szProgramFolder");
        CHECK_FALSE(testutil::Exists(dest));
    }
    testutil::RemoveTree(company);
}
