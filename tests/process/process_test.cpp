// StartProgram (command line, working folder, refusals) and WriteResourceToFile, checked
// through a helper program that reports how it was started.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>
#include "process.h"
#include "test_util.h"

namespace {

// Each call of Start shares this one file and deletes it first, so the cases must not run side by
// side.
const std::string kEchoOut = "C:\\gitest\\cmdecho_out.txt";

// What the helper saw: its command line and its working folder.
struct Echo {
    // When this is false the two texts are empty and say nothing about the helper.
    bool started;
    std::string commandLine;
    std::string folder;
};

// Starts the program, waits for it to end and splits its report into the two lines. A refusal is
// returned as started == false rather than failing here, so that callers can test for it.
Echo Start(const std::string& program, const char* arguments)
{
    // The helper finds its output file through the environment it takes over from this process, so
    // the variable must be set before the start.
    SetEnvironmentVariableA("GI_CMDECHO_OUT", kEchoOut.c_str());
    // An old report would otherwise be read as the result of this run, or make a refused program
    // look started.
    DeleteFileA(kEchoOut.c_str());
    Echo echo = {false, "", ""};
    HANDLE process = StartProgram(program.c_str(), arguments);
    if (!process) return echo;
    echo.started = true;
    // The helper closes its file before it exits, so after this wait the report is complete.
    CHECK(WaitForSingleObject(process, 20000) == WAIT_OBJECT_0);
    // The helper returns 0, 2, 3 or 4, so 99 is left only if the exit code could not be read, and
    // the check below then fails.
    DWORD code = 99;
    GetExitCodeProcess(process, &code);
    CHECK(code == 0);
    CloseHandle(process);
    std::string text = testutil::ReadFile(kEchoOut);
    size_t newline = text.find('\n');
    echo.commandLine = text.substr(0, newline);
    // The folder lies between the first and second line ends. In "ab\ncd\n" they are at 2 and 5,
    // so 5 - 2 - 1 = 2 bytes are taken from offset 3. Without a second line end the length becomes
    // huge and substr stops at the end of the text.
    if (newline != std::string::npos) echo.folder = text.substr(newline + 1, text.find('\n', newline + 1) - newline - 1);
    return echo;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A copy of the helper in a folder with a blank in its name.
std::string HelperInFolder(std::string* folder)
{
    std::string dir = testutil::FreshDir("process") + "\\with blank";
    // CreateDirectoryA makes one level only, so the parent has to exist already.
    CreateDirectoryA(dir.c_str(), nullptr);
    std::string exe = dir + "\\cmdecho.exe";
    REQUIRE(CopyFileA(testutil::BuildPath("tests/process/cmdecho.exe").c_str(), exe.c_str(), FALSE));
    if (folder) *folder = dir;
    return exe;
}

}  // namespace

TEST_CASE("the program path is quoted in front of the arguments, once")
{
    std::string folder;
    const std::string exe = HelperInFolder(&folder);
    // An already quoted program does not get a second pair of quotes. One blank always joins
    // program and arguments, so arguments that begin with a blank show two, and empty ones leave a
    // blank at the end.
    struct Case { std::string program; const char* arguments; std::string expected; };
    const Case cases[] = {
        {exe, "nobg", Quoted(exe) + " nobg"},
        {Quoted(exe), "nobg", Quoted(exe) + " nobg"},
        {exe, " /u:\"C:\\x y\\app.log\"", Quoted(exe) + "  /u:\"C:\\x y\\app.log\""},
        {exe, "", Quoted(exe) + " "},
    };
    for (const Case& c : cases) {
        CAPTURE(c.program);
        Echo echo = Start(c.program, c.arguments);
        REQUIRE(echo.started);
        CHECK(echo.commandLine == c.expected);
        // The program's own folder is the working folder, also for a quoted program.
        CHECK(echo.folder == folder);
    }
}

TEST_CASE("without arguments the program path alone names the program")
{
    std::string folder;
    const std::string exe = HelperInFolder(&folder);
    for (const std::string& program : {exe, Quoted(exe)}) {
        CAPTURE(program);
        // Null is not the same as "": an empty text still gives the quoted path and a blank, as
        // the case above shows.
        Echo echo = Start(program, nullptr);
        REQUIRE(echo.started);
        // The system makes the command line from the program path (it may quote it itself).
        std::string line = echo.commandLine;
        // The length test comes first because front() and back() need a text that is not empty,
        // and a lone quote is not a pair.
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"') line = line.substr(1, line.size() - 2);
        CHECK(line == exe);
        CHECK(echo.folder == folder);
    }
}

TEST_CASE("a program directly in a drive root runs in the root")
{
    const std::string exe = "C:\\gicmdecho.exe";
    REQUIRE(CopyFileA(testutil::BuildPath("tests/process/cmdecho.exe").c_str(), exe.c_str(), FALSE));
    // "C:" alone would name the current folder of drive C:, which is not its root here.
    std::string current = testutil::FreshDir("process_root");
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    REQUIRE(SetCurrentDirectoryA(current.c_str()));
    Echo echo = Start(exe, "nobg");
    // The folder is put back and the copy deleted before the REQUIRE below, which would leave the
    // case at once and skip both.
    SetCurrentDirectoryA(previous);
    DeleteFileA(exe.c_str());
    REQUIRE(echo.started);
    CHECK(echo.commandLine == Quoted(exe) + " nobg");
    CHECK(echo.folder == "C:\\");
}

TEST_CASE("programs that are not named with a folder, too long or missing are not started")
{
    std::string folder;
    const std::string exe = HelperInFolder(&folder);
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    // The bare name would be found in the current folder if it were tried.
    REQUIRE(SetCurrentDirectoryA(folder.c_str()));
    // Both starts happen while the helper's folder is current; the checks wait until the previous
    // folder is back.
    Echo bare = Start("cmdecho.exe", "nobg");
    Echo bareAlone = Start("cmdecho.exe", nullptr);
    SetCurrentDirectoryA(previous);
    CHECK_FALSE(bare.started);
    CHECK_FALSE(bareAlone.started);
    // Start removed the file beforehand, so its absence shows that no helper ran, even one for
    // which no handle came back.
    CHECK_FALSE(testutil::Exists(kEchoOut));

    // The same program written with ".\" steps: 260 bytes are accepted, 261 are not.
    REQUIRE(CopyFileA(exe.c_str(), (folder + "\\cmdecho2.exe").c_str(), FALSE));
    // Builds a path of exactly the given length to the same folder. Each ".\\" adds two bytes, so
    // one name reaches only even or only odd lengths, and the second name, one byte longer, covers
    // the others. With a base of 30 bytes and a length of 260, "cmdecho.exe" leaves 219, which is
    // odd, while "cmdecho2.exe" leaves 218, or 109 steps.
    auto padded = [&](size_t length) {
        std::string base = folder + "\\";
        for (const std::string name : {"cmdecho.exe", "cmdecho2.exe"}) {
            // The subtraction is unsigned, so the base and name together must not be longer than
            // the length asked for.
            size_t rest = length - base.size() - name.size();
            if (rest % 2 == 0) {
                std::string path = base;
                for (size_t i = 0; i < rest / 2; ++i) path += ".\\";
                return path + name;
            }
        }
        return std::string();
    };
    const std::string atLimit = padded(260);
    REQUIRE(atLimit.size() == 260);
    Echo limit = Start(atLimit, "nobg");
    CHECK(limit.started);
    // The limit applies to the bare path: with its quotes it is already 262 bytes long here.
    CHECK(limit.commandLine == Quoted(atLimit) + " nobg");
    const std::string overLimit = padded(261);
    REQUIRE(overLimit.size() == 261);
    CHECK_FALSE(Start(overLimit, "nobg").started);
    CHECK_FALSE(Start(overLimit, nullptr).started);
    // The accepted run above did write this file; it is gone because each later Start deleted it.
    CHECK_FALSE(testutil::Exists(kEchoOut));

    CHECK(StartProgram((folder + "\\missing.exe").c_str(), "nobg") == nullptr);
    CHECK(StartProgram((folder + "\\missing.exe").c_str(), nullptr) == nullptr);
    // Called directly, since Start takes a std::string and none can be made from null.
    CHECK(StartProgram(nullptr, "nobg") == nullptr);
}

TEST_CASE("long arguments reach the program whole")
{
    const std::string exe = HelperInFolder(nullptr);
    // A log path deep below a long folder, as the uninstall launcher passes it, and far more.
    const std::string logPath = " /u:\"C:\\" + std::string(250, 'L') + "\\Game.log\"";
    // Stays below the 32767 characters Windows allows for a command line. The different ending
    // shows up a text that was cut short.
    const std::string huge = std::string(20000, 'a') + " end";
    for (const std::string& arguments : {logPath, huge}) {
        CAPTURE(arguments.size());
        Echo echo = Start(exe, arguments.c_str());
        REQUIRE(echo.started);
        CHECK(echo.commandLine == Quoted(exe) + " " + arguments);
    }
}

TEST_CASE("a resource of the program is written to a file, replacing a read-only one")
{
    std::string dir = testutil::FreshDir("resource");
    const std::string expected = testutil::ReadFile(testutil::SourcePath("tests/process/sample.bin"));
    // A sample that could not be read would be empty and might match an equally empty output, so
    // its size is fixed first.
    REQUIRE(expected.size() == 517);

    const std::string out = dir + "\\Sample Out.bin";
    CHECK(WriteResourceToFile("EXECUTABLE", "SAMPLE", out.c_str()) == 1);
    CHECK(testutil::ReadFile(out) == expected);

    // A longer, read-only, hidden file is replaced completely.
    testutil::WriteFile(out, std::string(5000, 'o'));
    // Windows refuses to open a read-only file for writing, so a plain overwrite would fail here.
    // The old 5000 bytes are more than the 517 of the resource, so any remainder would show in the
    // comparison.
    SetFileAttributesA(out.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    CHECK(WriteResourceToFile("EXECUTABLE", "SAMPLE", out.c_str()) == 1);
    CHECK(testutil::ReadFile(out) == expected);
    DWORD attributes = GetFileAttributesA(out.c_str());
    // If the attributes could not be read, the result has all bits set and this check fails as
    // well.
    CHECK((attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)) == 0);
}

TEST_CASE("a resource the program does not carry, or a file that cannot be made, gives 0")
{
    std::string dir = testutil::FreshDir("resource_missing");
    // The first two cases fail at finding the resource, by name and by type. The other two name a
    // resource that exists but a place where no file can be made.
    struct Case { const char* type; const char* name; std::string path; };
    const Case cases[] = {
        {"EXECUTABLE", "MISSING", dir + "\\a.bin"},
        {"NOSUCHTYPE", "SAMPLE", dir + "\\b.bin"},
        {"EXECUTABLE", "SAMPLE", dir + "\\no folder\\c.bin"},
        {"EXECUTABLE", "SAMPLE", "Q:\\no drive.bin"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.path);
        CHECK(WriteResourceToFile(c.type, c.name, c.path.c_str()) == 0);
        CHECK_FALSE(testutil::Exists(c.path));
    }
    // Counting the whole folder also catches leftovers under another name, and shows that the
    // missing "no folder" was not created.
    CHECK(testutil::CountEntries(dir) == 0);
}
