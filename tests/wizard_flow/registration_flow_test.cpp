// The registration page in the wizard through setup.exe: offered only on an English (United
// States) system whose medium holds register.exe; Register now waits for the program and then
// goes to the destination page; Back goes to Welcome and the DirectX check comes again; the
// contest button opens contest.url and keeps the page.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "gui_driver.h"
#include "setup_run.h"
#include "test_util.h"
#include "url_handler.h"

namespace {

typedef std::vector<std::string> Pages;

// Either page shows that the wizard has got past registration, so the tests do not depend on which
// of the two comes up.
bool AfterDestination(const std::string& page) { return page == "destination" || page == "sysreq"; }

bool Contains(const Pages& pages, const std::string& page)
{
    for (const std::string& p : pages)
        if (p == page) return true;
    return false;
}

std::string StageWithProgram(const std::string& name)
{
    std::string medium = StageMedium(name);
    // The FALSE lets the copy replace a register.exe that is already on the medium.
    CopyFileA(testutil::BuildPath("tests/wizard_flow/fake_register.exe").c_str(), (medium + "\\register.exe").c_str(),
              FALSE);
    return medium;
}

}  // namespace

TEST_CASE("registration is offered on an English (United States) system when register.exe is on the medium")
{
    SetupRun offered = RunSetup(StageWithProgram("flow_ereg_offered"), {{"welcome", 1018}});
    REQUIRE(offered.pages.size() >= 2);
    CHECK(offered.pages[1] == "ereg");
    CHECK(offered.exitCode == 0);

    // The same script on a medium without the program: register.exe is the only difference between
    // the two runs.
    SetupRun without = RunSetup(StageMedium("flow_ereg_without"), {{"welcome", 1018}});
    REQUIRE(without.pages.size() >= 2);
    CHECK(AfterDestination(without.pages[1]));
    CHECK_FALSE(Contains(without.pages, "ereg"));
    CHECK(without.exitCode == 0);
}

TEST_SUITE("german")
{
    TEST_CASE("on a German system registration is never offered, register.exe or not")
    {
        // 0x0407 is German (Germany). On a system with another locale the test stops here, since
        // its result would say nothing about German.
        REQUIRE(GetSystemDefaultLCID() == 0x0407);
        // The program is on the medium, so only the system's language can keep the page away.
        SetupRun run = RunSetup(StageWithProgram("flow_ereg_german"), {{"welcome", 1018}});
        REQUIRE(run.pages.size() >= 2);
        CHECK(AfterDestination(run.pages[1]));
        CHECK_FALSE(Contains(run.pages, "ereg"));
        CHECK(run.exitCode == 0);
    }
}

namespace {

// What the stand-in registration program recorded: its command line and working folder.
struct ProgramRun {
    // These stay false unless the run proves them, so a registration page that never came fails
    // the caller's checks.
    bool started = false, quietWhileRunning = false, answeringWhileRunning = false;
    std::string commandLine, folder;
};

// Runs the medium's setup.exe to the registration page, presses Register now and watches
// setup wait for the program, which the test then ends; the pages are checked here.
ProgramRun RegisterNow(const std::string& medium)
{
    HANDLE programEnd = CreateEventA(nullptr, TRUE, FALSE, "gitest_fake_register_end");
    ResetEvent(programEnd);
    std::string runFile = medium + "\\register_run.txt";
    // A record left by an earlier run would be taken for the sign that the program has started.
    DeleteFileA(runFile.c_str());
    ProgramRun program;
    SetupRun run = RunSetup(medium, {{"welcome", 1018}, {"ereg", 0, [&](HWND dialog) {
                                         testutil::PressAndWait(dialog, 1010);
                                         // Waits up to 500 times 20 ms, about ten seconds, for the
                                         // record to appear.
                                         for (int i = 0; i < 500 && !testutil::Exists(runFile); ++i) Sleep(20);
                                         program.started = testutil::Exists(runFile);
                                         // While the program runs, setup shows no page.
                                         DWORD start = GetTickCount();
                                         // Starts as true and is cleared by any dialog seen during
                                         // the next second.
                                         program.quietWhileRunning = true;
                                         while (GetTickCount() - start < 1000)
                                             if (!testutil::DialogsOf(CurrentSetupProcess()).empty())
                                                 program.quietWhileRunning = false;
                                         // ... and its background window keeps answering.
                                         HWND background = SetupBackground(CurrentSetupProcess());
                                         DWORD_PTR answer = 0;
                                         // WM_NULL asks for nothing, but it is answered only if
                                         // the window's thread still handles messages. A setup
                                         // that merely blocked on the program would let the 2000
                                         // ms pass and give 0; a background window that is not
                                         // found counts as not answering.
                                         program.answeringWhileRunning =
                                             background && SendMessageTimeoutA(background, WM_NULL, 0, 0, SMTO_ABORTIFHUNG,
                                                                               2000, &answer) != 0;
                                         SetEvent(programEnd);
                                     }}});
    CloseHandle(programEnd);
    REQUIRE(run.pages.size() >= 3);
    CHECK(run.pages[1] == "ereg");
    CHECK(AfterDestination(run.pages[2]));
    CHECK(run.exitCode == 0);
    // The program must be gone by now; one still running would also keep its file on the medium in
    // use.
    CHECK(testutil::FindProcessByName("register.exe") == 0);

    std::string text = testutil::ReadFile(runFile);
    size_t lineEnd = text.find("\r\n");
    if (lineEnd != std::string::npos) {
        program.commandLine = text.substr(0, lineEnd);
        // With "ab\r\nC:\x\r\n" lineEnd is 2, the folder starts at 4 and the next line end is at
        // 8, so the length is 8 - 2 - 2 = 4, giving C:\x.
        program.folder = text.substr(lineEnd + 2, text.find("\r\n", lineEnd + 2) - lineEnd - 2);
    }
    return program;
}

}  // namespace

TEST_CASE("Register now runs register.exe nobg in the setup folder, waits for it answering messages, then shows the destination page")
{
    std::string medium = StageWithProgram("flow_register_now");
    ProgramRun program = RegisterNow(medium);
    CHECK(program.started);
    CHECK(program.quietWhileRunning);
    CHECK(program.answeringWhileRunning);
    CHECK(program.commandLine == "\"" + medium + "\\register.exe\" nobg");
    // Folder names are compared without regard to case, while the command line above has to match
    // exactly.
    CHECK(lstrcmpiA(program.folder.c_str(), medium.c_str()) == 0);
}

TEST_CASE("from the root of a CD-ROM drive, Register now runs R:\\register.exe without a doubled separator")
{
    // The test needs a drive R: that reports itself as a CD-ROM and yet can be written to, because
    // the medium is staged on it.
    REQUIRE(GetDriveTypeA("R:\\") == DRIVE_CDROM);
    // The root of a drive is not a fresh folder, so what an earlier run left is removed by name
    // first.
    for (const char* file : {"setup.exe", "GETINFO.dll", "dxver.dll", "strings.dat", "register.exe", "register_run.txt"})
        DeleteFileA((std::string("R:\\") + file).c_str());
    StageMediumIn("R:");
    CopyFileA(testutil::BuildPath("tests/wizard_flow/fake_register.exe").c_str(), "R:\\register.exe", FALSE);
    // Passed without a backslash, so that RegisterNow's medium + "\\register_run.txt" gives
    // R:\register_run.txt.
    ProgramRun program = RegisterNow("R:");
    CHECK(program.started);
    CHECK(program.quietWhileRunning);
    CHECK(program.commandLine == "\"R:\\register.exe\" nobg");
    // For the root of a drive the working folder keeps its backslash, and adding another before
    // the file name is what would double the separator.
    CHECK(program.folder == "R:\\");
}

TEST_CASE("a register.exe that cannot be started: Register now goes straight on to the destination page")
{
    std::string medium = StageMedium("flow_register_broken");
    // The file is there, so the page is offered, but Windows cannot start it as a program.
    testutil::WriteFile(medium + "\\register.exe", "not a program");
    SetupRun run = RunSetup(medium, {{"welcome", 1018}, {"ereg", 1010}});
    REQUIRE(run.pages.size() >= 3);
    CHECK(run.pages[1] == "ereg");
    CHECK(AfterDestination(run.pages[2]));
    CHECK(run.exitCode == 0);
}

TEST_CASE("Back on the registration page goes to Welcome, and the DirectX check comes again; pictures may be missing or broken")
{
    std::string medium = StageWithProgram("flow_ereg_back");
    // szBMP names a file that is no picture; szEregBMP names none that exists.
    testutil::WriteFile(medium + "\\main.bmp", "not a bitmap");
    LibraryAnswers answers;
    // A version of "0" fails the DirectX check, so the warning page shows each time the check is
    // made.
    answers.dxver = "0";
    // The first visit to the registration page leaves by Back (1008), the second goes on without
    // registering (1007). A name such as destination|sysreq lets the step serve either page.
    SetupRun run = RunSetup(medium,
                            {{"welcome", 1018}, {"directx", 1018}, {"ereg", 1008}, {"welcome", 1018}, {"directx", 1018},
                             {"ereg", 1007}, {"destination|sysreq", 1009}, {"asktoquit", 1018}, {"exit", 1018}},
                            answers);
    // The exact count makes the slices below valid: six pages up to the second ereg, one that may
    // be either of two, then asktoquit, exit and end.
    REQUIRE(run.pages.size() == 10);
    CHECK(Joined(Pages(run.pages.begin(), run.pages.begin() + 6)) ==
          Joined({"welcome", "directx", "ereg", "welcome", "directx", "ereg"}));
    CHECK(AfterDestination(run.pages[6]));
    CHECK(Joined(Pages(run.pages.begin() + 7, run.pages.end())) == Joined({"asktoquit", "exit", "end"}));
    CHECK(run.exitCode == 0);
}

TEST_CASE("the contest button opens contest.url from the medium each time it is pressed and keeps the page")
{
    std::string medium = StageWithProgram("flow_contest");
    testutil::WriteFile(medium + "\\contest.url", "[InternetShortcut]\r\nURL=http://contest.example/\r\n");
    RegisterUrlLogger();
    bool keptAfterFirst = false, keptAfterSecond = false;
    SetupRun run = RunSetup(medium, {{"welcome", 1018}, {"ereg", 0, [&](HWND dialog) {
                                         testutil::PostClick(dialog, 1022);
                                         // The result is not needed here; the call comes first so
                                         // that the page is looked at after the opening and not
                                         // before it.
                                         LoggedOpenings(1);
                                         keptAfterFirst = IsWindowVisible(dialog) != 0;
                                         testutil::PostClick(dialog, 1022);
                                         LoggedOpenings(2);
                                         keptAfterSecond = IsWindowVisible(dialog) != 0;
                                         testutil::PressAndWait(dialog, 1007);
                                     }}});
    CHECK(keptAfterFirst);
    CHECK(keptAfterSecond);
    std::vector<std::string> openings = LoggedOpenings(2);
    // Exactly two: each press opens the file once.
    REQUIRE(openings.size() == 2);
    for (const std::string& line : openings) {
        CAPTURE(line);
        CHECK(line.find("contest.url\"|") != std::string::npos);
        // The text after the first bar is the folder the file was opened in. A line without a bar
        // is compared whole and fails, because npos + 1 is 0.
        CHECK(lstrcmpiA(line.substr(line.find('|') + 1).c_str(), medium.c_str()) == 0);
    }
    REQUIRE(run.pages.size() >= 3);
    CHECK(AfterDestination(run.pages[2]));
    CHECK(run.exitCode == 0);
}
