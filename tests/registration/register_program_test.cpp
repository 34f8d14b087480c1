// The demo's register.exe as a user meets it: the form over a background of its own, or
// without one when started with "nobg" as setup starts it; a registration kept beside the
// program and nowhere else; the form staying open until the name and address are right.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "gui_driver.h"
#include "test_util.h"

namespace {

const char kFormTitle[] = "Register Starfall Harbor";
const char kBackgroundClass[] = "Starfall Harbor Registration";

struct Program {
    std::string folder;        // holds register.exe
    std::string elsewhere;     // the working folder it is started in
    PROCESS_INFORMATION process = {};
    bool started = false;
};

Program Start(const std::string& arguments)
{
    Program program;
    program.folder = testutil::FreshDir("register_program");
    program.elsewhere = testutil::FreshDir("register_elsewhere");
    std::string exe = program.folder + "\\register.exe";
    CopyFileA(testutil::BuildPath("demo/register/register.exe").c_str(), exe.c_str(), FALSE);
    std::string commandLine = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    program.started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                     program.elsewhere.c_str(), &startup, &program.process) != 0;
    return program;
}

// Its exit code once it has ended (-1 when it does not end in time and is stopped).
int End(Program& program)
{
    DWORD code = (DWORD)-1;
    if (WaitForSingleObject(program.process.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(program.process.hProcess, 99);
    else GetExitCodeProcess(program.process.hProcess, &code);
    CloseHandle(program.process.hThread);
    CloseHandle(program.process.hProcess);
    return (int)code;
}

bool HasBackground(DWORD processId)
{
    for (const testutil::TopWindow& w : testutil::TopLevelWindows())
        if (w.processId == processId && w.visible && w.className == kBackgroundClass) return true;
    return false;
}

// Answers the next message box of the program; its text, or empty when none came.
std::string AnswerBox(DWORD processId)
{
    HWND box = testutil::WaitForMessageBox(processId, 10000);
    if (!box) return std::string();
    std::string text = testutil::ItemText(box, testutil::MESSAGE_BOX_TEXT_ID);
    testutil::ClickButton(box, IDOK);
    testutil::WaitUntilGone(box);
    return text;
}

}  // namespace

TEST_CASE("register.exe shows its own background unless it is told nobg")
{
    const struct {
        const char* arguments;
        bool background;
    } cases[] = {{"", true}, {"nobg", false}, {"NOBG", false}, {"nobgx", true}, {"other nobg", false}};
    for (const auto& c : cases) {
        INFO(c.arguments);
        Program program = Start(c.arguments);
        REQUIRE(program.started);
        HWND form = testutil::WaitForDialog(program.process.dwProcessId, kFormTitle);
        REQUIRE(form != nullptr);
        CHECK(HasBackground(program.process.dwProcessId) == c.background);
        testutil::ClickButton(form, IDCANCEL);
        CHECK(End(program) == 1);
    }
}

TEST_CASE("a registration is written beside the program and nowhere else")
{
    Program program = Start("nobg");
    REQUIRE(program.started);
    HWND form = testutil::WaitForDialog(program.process.dwProcessId, kFormTitle);
    REQUIRE(form != nullptr);
    SetDlgItemTextA(form, 101, "Ann Example");
    SetDlgItemTextA(form, 102, "ann@example.com");
    testutil::PostClick(form, IDOK);
    CHECK(AnswerBox(program.process.dwProcessId) == "Thank you for registering Starfall Harbor!");
    CHECK(End(program) == 0);
    CHECK(testutil::ReadFile(program.folder + "\\registration.txt") == "Name: Ann Example\r\nE-mail: ann@example.com\r\n");
    CHECK(testutil::CountEntries(program.folder) == 2);   // register.exe and registration.txt
    CHECK(testutil::CountEntries(program.elsewhere) == 0);
}

TEST_CASE("the form stays open until a name and an e-mail address are given; Cancel keeps nothing")
{
    Program program = Start("nobg");
    REQUIRE(program.started);
    DWORD id = program.process.dwProcessId;
    HWND form = testutil::WaitForDialog(id, kFormTitle);
    REQUIRE(form != nullptr);
    const struct {
        const char* name;
        const char* email;
    } wrong[] = {{"", "ann@example.com"}, {"Ann", ""}, {"Ann", "ann.example.com"}, {"Ann", "@example.com"},
                 {"Ann", "ann@"}, {"Ann", "ann@a@b"}};
    for (const auto& w : wrong) {
        std::string entered = std::string(w.name) + " / " + w.email;
        CAPTURE(entered);
        SetDlgItemTextA(form, 101, w.name);
        SetDlgItemTextA(form, 102, w.email);
        testutil::PostClick(form, IDOK);
        CHECK(AnswerBox(id).find("Please enter your name and your e-mail address") == 0);
        CHECK(IsWindowVisible(form));
    }
    testutil::ClickButton(form, IDCANCEL);
    CHECK(End(program) == 1);
    CHECK(testutil::CountEntries(program.folder) == 1);
    CHECK(testutil::CountEntries(program.elsewhere) == 0);
}
