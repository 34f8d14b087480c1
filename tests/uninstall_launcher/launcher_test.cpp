// The uninstall launcher, run as a program: what it leaves in the temporary folder and the
// command line it starts the remover with.
#include <doctest/doctest.h>
#include <windows.h>
#include <tlhelp32.h>
#include <set>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

std::string TempFolder()
{
    char path[MAX_PATH] = "";
    GetTempPathA(sizeof path, path);
    return path;   // ends with a backslash
}

// Names of the plain files directly in the temporary folder, without their path; subfolders are
// skipped. Run calls this before and after a launch and takes the difference, so nothing else may
// create files there meanwhile if the exact counts in the tests are to hold.
std::set<std::string> TempFiles()
{
    std::set<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((TempFolder() + "*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.insert(data.cFileName);
    } while (FindNextFileA(search, &data));
    FindClose(search);
    return names;
}

// The size test has to come first: the sizes are unsigned, so for an s shorter than tail the
// subtraction would wrap to a huge offset and compare would throw. With "a.exe" and ".exe" the
// comparison starts at 5 - 4 = 1.
bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Waits until no process runs the program of that file name; one that is still running
// after the timeout is ended (it was started by the launcher under test).
void WaitForProgramToEnd(const std::string& fileName, DWORD timeoutMs = 20000)
{
    DWORD start = GetTickCount();
    for (;;) {
        DWORD found = 0;
        // A snapshot is frozen when it is taken, so each round needs a new one to notice that the
        // program has ended.
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32 entry;
        // Process32First fails unless the size is filled in beforehand.
        entry.dwSize = sizeof entry;
        if (snapshot != INVALID_HANDLE_VALUE && Process32First(snapshot, &entry)) {
            do {
                std::string exe = entry.szExeFile;
                // The entry may hold a bare file name or a full path. The backslash in front keeps
                // a longer name that merely ends in fileName from matching.
                if (lstrcmpiA(exe.c_str(), fileName.c_str()) == 0 || EndsWith(exe, "\\" + fileName))
                    found = entry.th32ProcessID;
            } while (!found && Process32Next(snapshot, &entry));
        }
        if (snapshot != INVALID_HANDLE_VALUE) CloseHandle(snapshot);
        if (!found) return;
        // Unsigned subtraction gives the right elapsed time even when the tick count wraps past
        // zero between the two readings.
        if (GetTickCount() - start > timeoutMs) {
            // PROCESS_TERMINATE is for ending the process, SYNCHRONIZE for waiting on the handle
            // afterwards.
            HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, found);
            if (process) {
                TerminateProcess(process, 1);
                // TerminateProcess returns before the process is really gone, and its program file
                // cannot be deleted until then.
                WaitForSingleObject(process, 5000);
                CloseHandle(process);
            }
            FAIL("the started program did not end: " << fileName);
            return;
        }
        Sleep(50);
    }
}

// Polls until the file exists. A timeout gives false and does not fail the test here; Run passes
// the result on as probed, and the tests require it.
bool WaitForFile(const std::string& path, DWORD timeoutMs = 20000)
{
    DWORD start = GetTickCount();
    while (!testutil::Exists(path)) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(20);
    }
    return true;
}

// One run of a launcher copied as Uninstall.exe into a fixture folder, with or without
// strings.dat beside it.
struct LauncherRun {
    int exitCode = -1;
    std::string exe, dat;        // full paths of the new temporary files, or empty
    std::vector<std::string> newFiles;
    std::string commandLine, workingFolder;   // as the probe saw them
    bool probed = false;
};

// A fresh folder with the launcher under test as Uninstall.exe. A null stringsBytes means no
// strings.dat, and strings then stays empty. One object can serve several runs, since Run clears
// the probe's output itself.
struct Launcher {
    std::string folder, program, strings, probeOut;

    Launcher(const std::string& name, const std::string& built, const std::string* stringsBytes)
    {
        folder = testutil::FreshDir(name);
        program = folder + "\\Uninstall.exe";
        REQUIRE(CopyFileA(testutil::BuildPath(built).c_str(), program.c_str(), FALSE));
        if (stringsBytes) {
            strings = folder + "\\strings.dat";
            testutil::WriteFile(strings, *stringsBytes);
        }
        probeOut = folder + "\\probe.txt";
        // Child processes inherit the environment, so the variable reaches the probe through the
        // launcher without showing up in the command line being tested.
        SetEnvironmentVariableA("GI_PROBE_OUT", probeOut.c_str());
    }

    // Runs the command line; waitForProbe: the started program is the probe.
    LauncherRun Run(const std::string& commandLine, bool waitForProbe)
    {
        // An output file left by an earlier run of the same object would satisfy WaitForFile at
        // once and be taken for this run's.
        DeleteFileA(probeOut.c_str());
        LauncherRun run;
        std::set<std::string> before = TempFiles();
        // This waits for the launcher; the program it started may still be running, hence the
        // separate waits for the probe's file and for the end of run.exe.
        run.exitCode = testutil::RunAndWait(commandLine);
        if (waitForProbe) {
            run.probed = WaitForFile(probeOut);
            if (run.probed) {
                // The probe renames its finished file into place; a read that races the rename
                // (seen once under Wine as an empty read) is tried again.
                std::string text = testutil::ReadFile(probeOut);
                // At most 100 tries 20 ms apart, about two seconds; after that the text stays
                // empty and so do both fields.
                for (int tries = 0; text.empty() && tries < 100; ++tries) {
                    Sleep(20);
                    text = testutil::ReadFile(probeOut);
                }
                // The probe writes its command line, a newline and its working folder, so the
                // first newline is the border. Without one, substr takes the whole text as the
                // command line.
                size_t line = text.find('\n');
                run.commandLine = text.substr(0, line);
                if (line != std::string::npos) run.workingFolder = text.substr(line + 1);
            }
        }
        for (const std::string& name : TempFiles()) {
            if (before.count(name)) continue;
            run.newFiles.push_back(name);
            if (EndsWith(name, ".exe")) run.exe = TempFolder() + name;
            if (EndsWith(name, ".dat")) run.dat = TempFolder() + name;
        }
        // The copy must have ended before Clean can delete it. The folder is cut off because
        // processes are looked up by file name.
        if (!run.exe.empty()) WaitForProgramToEnd(run.exe.substr(TempFolder().size()));
        return run;
    }

    // Call this after the last check that reads run.exe or run.dat, as it deletes both.
    static void Clean(const LauncherRun& run)
    {
        for (const std::string& name : run.newFiles) DeleteFileA((TempFolder() + name).c_str());
    }
};

// 20 + 3000 = 3020 bytes. The line end and control bytes would expose a copy that treats the file
// as text.
const std::string kStringsBytes = std::string("scrambled table\r\n\x01\x02\x03", 20) + std::string(3000, 'z');

}  // namespace

TEST_CASE("the launcher starts the remover copy with the strings copy and the log path")
{
    Launcher launcher("launcher_strings", "tests/uninstall_launcher/launcher_with_probe.exe", &kStringsBytes);
    const std::string log = "C:\\Games\\Demo\\uninstall\\Demo.log";
    // The log path goes in without quotes and is expected back in quotes. It need not exist,
    // because the probe never opens it.
    LauncherRun run = launcher.Run("\"" + launcher.program + "\" " + log, true);
    CHECK(run.exitCode == 0);
    REQUIRE(run.probed);
    REQUIRE(run.newFiles.size() == 2);
    REQUIRE_FALSE(run.exe.empty());
    REQUIRE_FALSE(run.dat.empty());

    CHECK(testutil::ReadFile(run.exe) == testutil::ReadFile(testutil::BuildPath("tests/uninstall_launcher/launcher_probe.exe")));
    CHECK(testutil::ReadFile(run.dat) == kStringsBytes);
    // The program path in quotes, two blanks, then both paths in quotes.
    CHECK(run.commandLine == "\"" + run.exe + "\"  /s:\"" + run.dat + "\" /u:\"" + log + "\"");
    std::string temp = TempFolder();
    // The temporary folder's path ends with a backslash and the probe's working folder does not,
    // so the last character is dropped.
    CHECK(run.workingFolder == temp.substr(0, temp.size() - 1));
    Launcher::Clean(run);
}

TEST_CASE("the received command line reaches the remover whole, after the program name and its blanks")
{
    Launcher launcher("launcher_arguments", "tests/uninstall_launcher/launcher_with_probe.exe", &kStringsBytes);
    // 3 + 1500 + 24 = 1527 characters, well beyond the 260 of MAX_PATH.
    const std::string longLog = "C:\\" + std::string(1500, 'L') + "\\uninstall\\Very Long.log";
    struct Case {
        const char* what;
        std::string commandLine;
        std::string logPath;
    };
    const std::string quoted = "\"" + launcher.program + "\"";
    // logPath is what must stand between the quotes of /u:. Blanks at the end survive after an
    // unquoted path but are dropped after a quoted one, and a missing argument still gives /u:"".
    // A lone opening quote is kept, so that case expects /u:""C:\x.log".
    const std::vector<Case> cases = {
        {"a log path with blanks", quoted + " C:\\Program Files\\My Game\\uninstall\\My Game.log",
         "C:\\Program Files\\My Game\\uninstall\\My Game.log"},
        {"several blanks and a tab after the program name", quoted + "  \t C:\\x.log", "C:\\x.log"},
        {"the program name without quotes", launcher.program + " C:\\x.log", "C:\\x.log"},
        {"no blank after the quoted program name", quoted + "C:\\x.log", "C:\\x.log"},
        {"blanks at the end are passed on", quoted + " C:\\x.log  ", "C:\\x.log  "},
        {"no argument at all", quoted, ""},
        {"only blanks after the program name", quoted + "   ", ""},
        {"a log path far longer than MAX_PATH", quoted + " " + longLog, longLog},
        {"a log path in double quotes (as typed in Run) loses them",
         quoted + " \"C:\\Program Files\\My Game\\uninstall\\My Game.log\"",
         "C:\\Program Files\\My Game\\uninstall\\My Game.log"},
        {"a quoted log path followed by blanks", quoted + " \"C:\\x.log\"  ", "C:\\x.log"},
        {"only one pair of quotes is taken off", quoted + " \"\"C:\\x.log\"\"", "\"C:\\x.log\""},
        {"an opening quote alone stays", quoted + " \"C:\\x.log", "\"C:\\x.log"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.what);
        LauncherRun run = launcher.Run(c.commandLine, true);
        CHECK(run.exitCode == 0);
        REQUIRE(run.probed);
        CHECK(run.newFiles.size() == 2);
        CHECK(run.commandLine == "\"" + run.exe + "\"  /s:\"" + run.dat + "\" /u:\"" + c.logPath + "\"");
        Launcher::Clean(run);
    }
}

TEST_CASE("without strings.dat the remover gets no /s: and no strings copy is made")
{
    Launcher launcher("launcher_no_strings", "tests/uninstall_launcher/launcher_with_probe.exe", nullptr);
    LauncherRun run = launcher.Run("\"" + launcher.program + "\" C:\\Games\\Demo\\uninstall\\Demo.log", true);
    CHECK(run.exitCode == 0);
    REQUIRE(run.probed);
    // The one new file is the remover copy.
    REQUIRE(run.newFiles.size() == 1);
    CHECK(run.dat.empty());
    CHECK(run.commandLine == "\"" + run.exe + "\"  /u:\"C:\\Games\\Demo\\uninstall\\Demo.log\"");
    Launcher::Clean(run);
}

namespace {

// Ends a holder after a delay, on a thread of its own, while the launcher runs.
DWORD WINAPI ReleaseLater(LPVOID holder)
{
    Sleep(600);
    testutil::ReleaseHeld((HANDLE)holder);
    return 0;
}

}  // namespace

TEST_CASE("a strings.dat that cannot be copied: nothing is started and nothing is left")
{
    // The remover would run silently without its strings, removing the game without asking.
    Launcher launcher("launcher_strings_held", "tests/uninstall_launcher/launcher_with_probe.exe", &kStringsBytes);
    HANDLE holder = testutil::HoldOpen(launcher.strings);
    REQUIRE(holder);
    DWORD start = GetTickCount();
    // No probe is expected, and waiting for one would cost the full 20 seconds.
    LauncherRun run = launcher.Run("\"" + launcher.program + "\" C:\\Games\\Demo\\uninstall\\Demo.log", false);
    // Taken before the holder is released, so that it measures the launcher's own attempts.
    DWORD took = GetTickCount() - start;
    testutil::ReleaseHeld(holder);
    CHECK(run.exitCode == 0);
    CHECK(run.newFiles.empty());
    Sleep(300);   // a started program would have written down its command line by now
    // Run deleted any earlier output, so a file here could come only from a program started in
    // this run.
    CHECK_FALSE(testutil::Exists(launcher.probeOut));
    CHECK(took >= 1000);   // it tried for a while before giving up
    CHECK(testutil::ReadFile(launcher.strings) == kStringsBytes);
    Launcher::Clean(run);
}

TEST_CASE("a strings.dat held for a moment is copied once it is free")
{
    Launcher launcher("launcher_strings_busy", "tests/uninstall_launcher/launcher_with_probe.exe", &kStringsBytes);
    HANDLE holder = testutil::HoldOpen(launcher.strings);
    REQUIRE(holder);
    HANDLE releaser = CreateThread(nullptr, 0, ReleaseLater, holder, 0, nullptr);
    REQUIRE(releaser);
    LauncherRun run = launcher.Run("\"" + launcher.program + "\" C:\\Games\\Demo\\uninstall\\Demo.log", true);
    // The thread uses the holder, so the test waits for it to finish before going on.
    WaitForSingleObject(releaser, 20000);
    CloseHandle(releaser);
    CHECK(run.exitCode == 0);
    REQUIRE(run.probed);
    REQUIRE_FALSE(run.dat.empty());
    CHECK(testutil::ReadFile(run.dat) == kStringsBytes);
    CHECK(run.commandLine == "\"" + run.exe + "\"  /s:\"" + run.dat + "\" /u:\"C:\\Games\\Demo\\uninstall\\Demo.log\"");
    Launcher::Clean(run);
}

TEST_CASE("a remover copy that cannot be started leaves no temporary file")
{
    Launcher launcher("launcher_no_start", "tests/uninstall_launcher/launcher_with_junk.exe", &kStringsBytes);
    LauncherRun run = launcher.Run("\"" + launcher.program + "\" C:\\Games\\Demo\\uninstall\\Demo.log", false);
    CHECK(run.exitCode == 0);
    // Both copies must be gone, the strings as well as the program.
    CHECK(run.newFiles.empty());
    Launcher::Clean(run);
}

TEST_CASE("the built uninstall.exe writes the built remover byte for byte and starts it")
{
    // Without strings.dat the remover runs silently; a log holding only its signature has
    // nothing to undo, so it ends at once without a window.
    Launcher launcher("launcher_real", "uninstall/uninstall.exe", nullptr);
    testutil::WriteFile(launcher.folder + "\\empty.log", "vexouninstall");
    // The real remover writes no probe file, so there is none to wait for; Run still waits for the
    // remover to end.
    LauncherRun run = launcher.Run("\"" + launcher.program + "\" " + launcher.folder + "\\empty.log", false);
    CHECK(run.exitCode == 0);
    REQUIRE(run.newFiles.size() == 1);
    REQUIRE_FALSE(run.exe.empty());
    std::string remover = testutil::ReadFile(testutil::BuildPath("remover/remover.exe"));
    // Two failed reads that both gave empty text would otherwise compare as equal.
    CHECK_FALSE(remover.empty());
    CHECK(testutil::ReadFile(run.exe) == remover);
    Launcher::Clean(run);
}
