// The Win32 build of the log tool: the crafted log's exact dump, logs written by the log code
// itself with dates that the system converts, and the exit codes.
#include <doctest/doctest.h>
#include <windows.h>
#include <stdio.h>
#include <string>

#include "install_log.h"
#include "test_util.h"

namespace {

struct Run {
    int exitCode;
    std::string out;   // standard output without carriage returns
};

// Starts the built tool with its output sent to files in a fresh folder, waits for it to end and
// returns the exit code with the text.
Run RunTool(const std::string& arguments)
{
    std::string dir = testutil::FreshDir("install_log_tool");
    std::string outPath = dir + "\\out.txt";
    // The child can use these handles only if they are marked inheritable here and CreateProcessA
    // is told to pass handles on.
    SECURITY_ATTRIBUTES inherit = { sizeof inherit, nullptr, TRUE };
    // A file takes output without anyone reading it meanwhile, so the wait below cannot stall on a
    // full pipe.
    HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE err = CreateFileA((dir + "\\err.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(out != INVALID_HANDLE_VALUE);
    REQUIRE(err != INVALID_HANDLE_VALUE);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // Without this flag the three standard handles set below are ignored.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process = {};
    // No application name is passed, so the program is taken from the first part of this line, and
    // the quotes keep a path with spaces in one piece.
    std::string commandLine = "\"" + testutil::BuildPath("tools/installlog.exe") + "\" " + arguments;
    BOOL started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                  &startup, &process);
    // A failed REQUIRE leaves the function by an exception, so the parent's handles are closed
    // before the result is checked. The child has its own inherited copies.
    CloseHandle(out);
    CloseHandle(err);
    REQUIRE(started);
    // The exit code is final only once the process has ended; before that the system reports it as
    // still active.
    REQUIRE(WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);

    Run run = { (int)code, "" };
    for (char c : testutil::ReadFile(outPath))
        if (c != '\r') run.out += c;
    return run;
}

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

// Writes the high half first and pads both halves with zeros to 16 digits: noon on 1 July 1998
// becomes 01bda4e7c5d96000.
std::string StampOf(const SYSTEMTIME& time)
{
    FILETIME stamp;
    REQUIRE(SystemTimeToFileTime(&time, &stamp));
    char text[17];
    snprintf(text, sizeof text, "%08x%08x", (unsigned)stamp.dwHighDateTime, (unsigned)stamp.dwLowDateTime);
    return text;
}

}  // namespace

TEST_CASE("dump of the crafted log")
{
    Run run = RunTool("dump " + Quoted(testutil::SourcePath("tests/install_log/crafted.log")));
    CHECK(run.exitCode == 0);
    std::string expected;
    for (char c : testutil::ReadFile(testutil::SourcePath("tests/install_log/crafted.dump")))
        if (c != '\r') expected += c;
    // An empty expected text would let a tool that prints nothing pass.
    REQUIRE(!expected.empty());
    CHECK(run.out == expected);
}

TEST_CASE("dump shows the dates the system gives the time stamps")
{
    struct Case {
        SYSTEMTIME time;
        const char* shown;
    };
    // The third field is the day of the week, which the conversion ignores. 250 milliseconds are
    // shown as .25 and none as no fraction at all; the 2038 date is one second past the range of a
    // signed 32-bit time.
    const Case cases[] = {
        { { 1998, 7, 0, 1, 12, 0, 0, 0 }, "1998-07-01T12:00:00Z" },
        { { 2000, 2, 0, 29, 23, 59, 58, 250 }, "2000-02-29T23:59:58.25Z" },
        { { 2001, 3, 0, 1, 0, 0, 0, 1 }, "2001-03-01T00:00:00.001Z" },
        { { 1601, 1, 0, 1, 0, 0, 1, 0 }, "1601-01-01T00:00:01Z" },
        { { 2038, 1, 0, 19, 3, 14, 8, 0 }, "2038-01-19T03:14:08Z" },
    };
    std::string path = testutil::FreshDir("install_log_dates") + "\\dates.log";
    // The file starts as a bare signature, and each append below adds one scrambled record behind
    // it.
    testutil::WriteFile(path, LogSignatureOfType(LOG_TYPE_SCRAMBLED));
    std::string expected = "type 2\n";
    for (const Case& c : cases) {
        std::string record = StampOf(c.time) + ":delete::\"c:\\\\x\"";
        REQUIRE(AppendRecordToFile(path.c_str(), LOG_TYPE_SCRAMBLED, record.c_str()) == LOG_OK);
        expected += "1\t" + std::to_string(RecordHash(record.c_str())) + "\t" + c.shown + "\t" + record + "\n";
    }
    Run run = RunTool("dump " + Quoted(path));
    CHECK(run.exitCode == 0);
    CHECK(run.out == expected);
}

TEST_CASE("exit codes of the tool")
{
    std::string dir = testutil::FreshDir("install_log_exits");
    // Only the thirteenth character of the signature is wrong; the record behind it does not make
    // the file a log.
    testutil::WriteFile(dir + "\\not.log", "vexouninstalX\r\n01bda4e7c5d96000:delete::\"x\"");
    Run notLog = RunTool("dump " + Quoted(dir + "\\not.log"));
    CHECK(notLog.exitCode == 1);
    CHECK(notLog.out == "type 0\n");

    // A signature without records is still a log, so the tool succeeds and prints the type alone.
    testutil::WriteFile(dir + "\\empty.log", "vexouninstall");
    Run empty = RunTool("dump " + Quoted(dir + "\\empty.log"));
    CHECK(empty.exitCode == 0);
    CHECK(empty.out == "type 2\n");

    // Code 1 stands for a file that is missing or no log, code 2 for a command line with a missing
    // argument or an unknown command.
    CHECK(RunTool("dump " + Quoted(dir + "\\missing.log")).exitCode == 1);
    CHECK(RunTool("").exitCode == 2);
    CHECK(RunTool("dump").exitCode == 2);
    CHECK(RunTool("show " + Quoted(dir + "\\empty.log")).exitCode == 2);
}
