// A whole installation through setup.exe as a user makes it: Welcome, the graphics runtime
// warning when it comes, Destination (Install), System requirements, the copy, Finish; then
// the installed game removed through its uninstall link, with the remover's questions
// answered. Every page is told apart by its title or text from a test table of distinct texts.
#include <doctest/doctest.h>
#include <windows.h>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "gui_driver.h"
#include "installation.h"
#include "log_reader.h"
#include "program_entries.h"
#include "remover_run.h"
#include "scramble_table.h"
#include "setup_medium.h"
#include "setup_strings.h"
#include "shell_links.h"
#include "test_util.h"

namespace {

// Controls of setup's pages.
enum {
    // A dialog that has both MESSAGE_TEXT and FIRST_BUTTON is handled as a message page; the
    // destination and system requirements pages are known by their titles and have buttons of
    // their own.
    MESSAGE_TEXT = 1004, FIRST_BUTTON = 1018, DEST_INSTALL = 1002, DEST_PATH = 1006, SYSREQ_IGNORE = 1013
};

const char kProgramFilesKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

struct Text {
    const char* name;
    const char* text;
};

// The entries the test looks for or that must hold numbers; every other entry is "T-<name>".
const Text kTexts[] = {
    {"szAppName", "Wizard Game"},
    {"szCompanyName", "GI Wizard Co"},
    {"szProgramFolder", "GI Wizard Game"},
    {"szProgramExecutable", "game.exe"},
    {"szHelpFile", "help.txt"},
    {"szIcon", "game.exe"},
    {"szPlay", "Zebra Play"},
    {"szTechnicalHelp", "Help"},
    {"szUninstall", "Uninstall"},
    {"szVexoWebsite", "Vexo Website"},
    {"szDovrakWebsite", "Dovrak Website"},
    {"szVexoURL", "http://vexo.example/"},
    {"szDovrakURL", "http://dovrak.example/"},
    {"szFontName", "MS Sans Serif"},
    {"szFontWidth", "7"},
    {"szFontHeight", "16"},
    {"szBkColor", "0,16,64"},
    {"szBMP", "main.bmp"},
    {"szEregBMP", "ereg.bmp"},
    {"szBMP_xRel", "0"},
    {"szBMP_yRel", "0"},
    {"szBMP_xPercent", "50"},
    {"szBMP_yPercent", "50"},
    {"szDLG_xPercent", "50"},
    {"szDLG_yPercent", "50"},
    {"szCPUSpeedReq", "1"},
    {"szRAMReq", "1"},
    {"szGameSwapSpace", "0"},
    {"szTempSwapSpace", "0"},
    {"szDest2", "T-szDest2 %d.%d MB"},
    {"szGameSwapSpaceWarning", "T-szGameSwapSpaceWarning %d.%d MB %s"},
    {"szTempSwapSpaceWarning", "T-szTempSwapSpaceWarning %d.%d MB %s"},
};

// A name missing from kTexts gives a text made from the name itself, so no two such entries share
// a text and a page can be told by it: "szCopyTitle" gives "T-szCopyTitle", while "szAppName"
// gives "Wizard Game".
std::string TextOf(const std::string& name)
{
    for (const Text& t : kTexts)
        if (name == t.name) return t.text;
    return "T-" + name;
}

// setup's table with every name it looks up, scrambled as a strings file is stored.
std::string SetupTable()
{
    std::string plain = "// setup strings of the wizard test\r\n";
    std::set<std::string> written;
    for (const NamedString& entry : SetupStrings) {
        // A name that comes up again in SetupStrings is written once, at its first place.
        if (!written.insert(entry.name).second) continue;
        // Each entry takes two lines, the name after "##" and then its text: "##szPlay", then
        // "Zebra Play".
        plain += std::string("##") + entry.name + "\r\n" + TextOf(entry.name) + "\r\n";
    }
    plain += "// end\r\n";
    // The bytes are scrambled in place and keep their number, so this has to come after the last
    // line is added.
    ScrambleBytes(reinterpret_cast<unsigned char*>(&plain[0]), (unsigned)plain.size(), g_scrambleTable);
    return plain;
}

// A 2 x 2 picture of 24-bit pixels.
std::string SmallBitmap()
{
    // The sizes in the headers must agree with the bytes: 14 + 40 = 54 is where the pixels begin,
    // a row of 2 x 3 = 6 bytes is padded to 8, two rows make 16, and 54 + 16 = 70 is the whole
    // file.
    const unsigned char bytes[] = {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,               // file header
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,   // info header
        16, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 255, 0, 255, 0, 0, 0,                                   // two rows, padded
        255, 0, 0, 255, 255, 255, 0, 0,
    };
    // The length is given because the picture holds zero bytes; read as a C string it would end
    // after its third byte.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Writes a file after making every folder above it. The path must be a full one that begins with a
// drive, such as C:\.
void MakeFile(const std::string& path, const std::string& bytes)
{
    std::string folder = path.substr(0, path.rfind('\\'));
    // The search starts at 3 to step over "C:\". For C:\a\b it makes C:\a, then finds no further
    // backslash, makes the whole of C:\a\b and stops. A folder that already exists makes
    // CreateDirectoryA fail, which does no harm here.
    for (size_t p = folder.find('\\', 3);; p = folder.find('\\', p + 1)) {
        CreateDirectoryA(folder.substr(0, p).c_str(), nullptr);
        if (p == std::string::npos) break;
    }
    testutil::WriteFile(path, bytes);
}

// The starting values are those of a failed run: a run that never reaches Finish, or never ends,
// fails the checks made on it afterwards.
struct WizardRun {
    std::vector<std::string> pages;   // what was shown, in order
    std::string destShown;
    bool finished = false, ended = false;
    DWORD exitCode = 1;
};

// Plays the user through the wizard until the Finish page has been answered and setup has
// ended: OK, Continue, Install, Ignore; every other message is answered and noted.
void DriveWizard(HANDLE process, DWORD processId, WizardRun* run)
{
    // A page may stay on the screen for a while after its button is clicked; the windows noted
    // here are not clicked or listed a second time.
    std::set<HWND> answered;
    DWORD start = GetTickCount();
    // The limit keeps a wizard that hangs from holding up the test for ever. The unsigned
    // subtraction stays right when the tick count wraps round to 0.
    while (GetTickCount() - start < 90000) {
        if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) break;
        for (HWND d : testutil::DialogsOf(processId)) {
            if (answered.count(d)) continue;
            std::string title = testutil::WindowText(d);
            if (title == TextOf("szCopyTitle")) {
                // The copy page needs no answer and is not put in answered, so each pass finds it
                // again; looking at the last name keeps those sightings to one "copy" in the list.
                if (run->pages.empty() || run->pages.back() != "copy") run->pages.push_back("copy");
                continue;
            }
            if (title == TextOf("szChooseFolderTitle")) {
                run->pages.push_back("destination");
                // The folder is read before the click, since the page may be gone after it.
                run->destShown = testutil::ItemText(d, DEST_PATH);
                answered.insert(d);
                testutil::ClickButton(d, DEST_INSTALL);
                continue;
            }
            if (title == TextOf("szSysReqTitle")) {
                Sleep(300);   // a page whose checks all pass closes by itself
                // Such a page is neither listed nor marked as answered, so if it is only hidden
                // for now, a later pass looks at it again.
                if (!IsWindow(d) || !IsWindowVisible(d)) continue;
                run->pages.push_back("sysreq");
                answered.insert(d);
                testutil::ClickButton(d, SYSREQ_IGNORE);
                continue;
            }
            // A dialog without both controls is left alone and looked at again in the next pass,
            // so one that is still being built is not answered too early.
            if (!GetDlgItem(d, MESSAGE_TEXT) || !GetDlgItem(d, FIRST_BUTTON)) continue;
            std::string text = testutil::ItemText(d, MESSAGE_TEXT);
            // A text that is none of the three known ones is listed as "message: " and the text,
            // and is still answered, so the run goes on and the first test case reports it by that
            // prefix.
            if (text == TextOf("szWelcome")) run->pages.push_back("welcome");
            else if (text == TextOf("szDirectXError")) run->pages.push_back("directx");
            else if (text == TextOf("szFinish")) run->pages.push_back("finish"), run->finished = true;
            else run->pages.push_back("message: " + text);
            answered.insert(d);
            testutil::ClickButton(d, FIRST_BUTTON);
        }
        Sleep(10);
    }
    // Reached when setup has ended or the 90 seconds are over. Setup gets 10 more seconds to end
    // by itself; if it has to be killed, ended stays false and the caller's check fails whatever
    // exit code is read.
    run->ended = WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
    if (!run->ended) TerminateProcess(process, 99);
    GetExitCodeProcess(process, &run->exitCode);
}

// For comparing paths, since Windows takes names that differ only in case as the same file.
std::string Lowered(const std::string& text)
{
    return logread::Lower(text);
}

// The paths here are worked out by the test before setup starts and are what setup is expected to
// use; only run holds what was seen of it. The files and the remover's table are kept so that
// their bytes can be compared with the installed ones.
struct WizardInstall {
    std::string root, dest, group, uninstall, logPath, uninstallerTable, testPrograms;
    std::vector<std::pair<std::string, std::string>> files;
    WizardRun run;
};

// Stages a medium in C:\gitest\<name> and plays a user through setup.exe's pages, with the
// default destination below the test's own Program Files folder.
WizardInstall InstallThroughWizard(const std::string& name)
{
    WizardInstall in;
    in.root = testutil::FreshDir(name);
    std::string medium = in.root + "\\medium";
    std::string setup = testutil::StageSetup(medium);
    REQUIRE(testutil::Exists(setup));
    testutil::WriteFile(medium + "\\strings.dat", SetupTable());
    testutil::WriteFile(medium + "\\main.bmp", SmallBitmap());
    testutil::WriteFile(medium + "\\ereg.bmp", SmallBitmap());
    // Staged as uninst_e.dat, this table is expected in the installed uninstall folder under the
    // name strings.dat.
    in.uninstallerTable = Scrambled(PlainTable());
    testutil::WriteFile(medium + "\\uninst_e.dat", in.uninstallerTable);
    in.files = {
        {"game.exe", std::string(5000, 'g')},
        {"help.txt", "help for the game\r\n"},
        {"bin\\engine.dll", std::string(200000, 'e')},
        {"levels\\one.dat", std::string(700, '1')},
    };
    for (const auto& f : in.files) MakeFile(medium + "\\data\\" + f.first, f.second);

    // The default destination is Program Files, the company and the game.
    std::string programFiles = testutil::RegGet(HKEY_LOCAL_MACHINE, kProgramFilesKey, "ProgramFilesDir");
    in.testPrograms = in.root + "\\Program Files";
    // The folder is made here and not by setup, so the removal has to leave it in place.
    CreateDirectoryA(in.testPrograms.c_str(), nullptr);
    HKEY key;
    // The key stays open for the whole run, because the old value is written back through it once
    // setup has ended.
    REQUIRE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProgramFilesKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS);
    // The size of a REG_SZ value counts its closing zero, hence the + 1.
    RegSetValueExA(key, "ProgramFilesDir", 0, REG_SZ, (const BYTE*)in.testPrograms.c_str(),
                   (DWORD)in.testPrograms.size() + 1);
    // These names repeat szCompanyName, szAppName and, for the group, szProgramFolder from kTexts;
    // a change there has to be made here too.
    in.dest = in.testPrograms + "\\GI Wizard Co\\Wizard Game";
    in.uninstall = in.dest + "\\uninstall";
    in.logPath = in.uninstall + "\\Wizard Game.log";
    in.group = testutil::ProgramsFolder() + "\\GI Wizard Game";
    // The group is not below in.root, so FreshDir does not clear it. Links left by an earlier run
    // would upset the count of five entries.
    testutil::RemoveTree(in.group);

    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::string line = "\"" + setup + "\"";
    // The command line is passed as a writable buffer, as CreateProcessA asks for, and the path in
    // it is quoted so that a space could not split it.
    REQUIRE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, in.root.c_str(), &si, &pi));
    CloseHandle(pi.hThread);
    DriveWizard(pi.hProcess, pi.dwProcessId, &in.run);
    CloseHandle(pi.hProcess);
    // The old value goes back before the run is checked, so a failed check below does not leave
    // the test's folder in the registry. The length is counted up to the first zero, so a zero
    // held inside the string is not stored.
    RegSetValueExA(key, "ProgramFilesDir", 0, REG_SZ, (const BYTE*)programFiles.c_str(),
                   (DWORD)strlen(programFiles.c_str()) + 1);
    RegCloseKey(key);

    std::string shown;
    for (const std::string& p : in.run.pages) shown += p + "; ";
    CAPTURE(shown);
    CHECK(in.run.ended);
    CHECK(in.run.exitCode == 0);
    // Without a finished installation the callers have nothing to compare, so this ends the test
    // case, while the two checks above only note a failure.
    REQUIRE(in.run.finished);
    return in;
}

// Answers the remover's confirmation and final message of a removal run.
void AnswerRemover(RemoverRun* removal)
{
    HWND confirm = WaitForRemoverBox(removal);
    REQUIRE_MESSAGE(confirm, "no confirmation");
    CHECK(ReadBox(confirm).text == WithName(TableText("szDeleteQ"), "Wizard Game"));
    // The launcher has to end while the confirmation is still open, so this wait comes before the
    // answer.
    CHECK(WaitForLauncherEnd(removal));
    Answer(confirm, IDYES);
    HWND done = WaitForRemoverBox(removal);
    REQUIRE_MESSAGE(done, "no final message");
    CHECK(ReadBox(done).text == WithName(TableText("szDeleted"), "Wizard Game"));
    Answer(done, IDOK);
    // The callers look at once for what is left on disk and in the registry, so the removal must
    // be over by then.
    REQUIRE(WaitForEnd(removal));
}

}  // namespace

TEST_CASE("setup.exe installs a game through every page, and its uninstall link removes it")
{
    WizardInstall in = InstallThroughWizard("wizard");
    const WizardRun& run = in.run;
    const std::string& dest = in.dest;
    const std::string& group = in.group;
    std::string shown;
    for (const std::string& p : run.pages) shown += p + "; ";
    CAPTURE(shown);
    // Welcome, copy and Finish are the least a run shows; the other pages may be missing. This
    // also makes front() and back() below valid.
    REQUIRE(run.pages.size() >= 3);
    CHECK(run.pages.front() == "welcome");
    CHECK(std::find(run.pages.begin(), run.pages.end(), "copy") != run.pages.end());
    CHECK(run.pages.back() == "finish");
    // 8 is the length of "message:", the mark DriveWizard puts on a page it does not know.
    for (const std::string& p : run.pages) CHECK(p.compare(0, 8, "message:") != 0);
    // The real destination page shows the folder; until it is there, the page ends at once.
    if (std::find(run.pages.begin(), run.pages.end(), "destination") != run.pages.end())
        CHECK(Lowered(run.destShown) == Lowered(dest));

    // What was installed.
    for (const auto& f : in.files) {
        CAPTURE(f.first);
        CHECK(testutil::ReadFile(dest + "\\" + f.first) == f.second);
    }
    const std::string& uninstall = in.uninstall;
    const std::string& logPath = in.logPath;
    CHECK(testutil::ReadFile(uninstall + "\\strings.dat") == in.uninstallerTable);
    CHECK(testutil::ReadFile(uninstall + "\\Uninstall.exe") ==
          testutil::ReadFile(testutil::BuildPath("uninstall/uninstall.exe")));
    std::vector<std::string> records = logread::RecordPaths(logPath);
    REQUIRE(records.size() > 8);
    // The order of the records is checked link by link: the log itself, the remover, its strings,
    // the game's files, and the group after them. A folder stands before the file inside it.
    CHECK(logread::RecordIndex(records, logPath) < logread::RecordIndex(records, uninstall + "\\Uninstall.exe"));
    CHECK(logread::RecordIndex(records, uninstall + "\\Uninstall.exe") <
          logread::RecordIndex(records, uninstall + "\\strings.dat"));
    CHECK(logread::RecordIndex(records, uninstall + "\\strings.dat") < logread::RecordIndex(records, dest + "\\game.exe"));
    CHECK(logread::RecordIndex(records, dest + "\\bin") < logread::RecordIndex(records, dest + "\\bin\\engine.dll"));
    CHECK(logread::RecordIndex(records, dest + "\\bin\\engine.dll") < logread::RecordIndex(records, group));

    // The group: game, help, uninstaller and the two web sites (a fresh prefix opens .url).
    std::vector<std::string> entries;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((group + "\\*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // This also skips "." and "..", which the search returns as folders.
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) entries.push_back(data.cFileName);
        } while (FindNextFileA(search, &data));
        FindClose(search);
    }
    REQUIRE(entries.size() == 5);
    std::string uninstallLink;
    for (const std::string& e : entries) {
        // A link's name may begin with spaces or no-break spaces (0xA0), which are passed over for
        // the comparison; the full name, with them, is kept for the path.
        size_t start = e.find_first_not_of(" \xA0");
        if (e.substr(start) == "Uninstall.lnk") uninstallLink = group + "\\" + e;
    }
    REQUIRE(!uninstallLink.empty());
    testutil::LinkInfo link = testutil::ReadLink(uninstallLink);
    REQUIRE(link.loaded);
    CHECK(Lowered(link.target) == Lowered(uninstall + "\\Uninstall.exe"));
    // The log's path stands in the arguments without quotes, although it contains spaces.
    CHECK(link.arguments == logPath);

    // Removed through the link, the entry in the list of installed programs with it.
    REQUIRE(testutil::ProgramEntriesForLog(logPath).size() == 1);
    RemoverRun removal;
    StartProgram(&removal, "\"" + link.target + "\" " + link.arguments, in.root + "\\temp");
    AnswerRemover(&removal);
    CHECK_FALSE(testutil::Exists(dest));
    CHECK_FALSE(testutil::Exists(group));
    CHECK(testutil::Exists(in.testPrograms));   // it was there before
    CHECK(testutil::ProgramEntriesForLog(logPath).empty());
}

TEST_CASE("setup.exe's game is in Wine's list of installed programs with its name, maker and icon, and removed from there")
{
    WizardInstall in = InstallThroughWizard("wizard_list");
    // The entry is looked up by the log's path, so the test need not know its key beforehand.
    std::vector<testutil::ProgramEntry> entries = testutil::ProgramEntriesForLog(in.logPath);
    REQUIRE(entries.size() == 1);
    const testutil::ProgramEntry& entry = entries[0];
    CHECK(entry.displayName == "Wizard Game");
    CHECK(entry.publisher == "GI Wizard Co");
    // ",0" picks the first icon in game.exe, the file that szIcon names.
    CHECK(Lowered(entry.displayIcon) == Lowered(in.dest + "\\game.exe,0"));
    CHECK(Lowered(entry.installLocation) == Lowered(in.dest));
    CHECK(entry.uninstallString == "\"" + in.uninstall + "\\Uninstall.exe\" " + in.logPath);

    std::vector<std::string> shown = testutil::WineProgramList();
    CAPTURE(shown.size());
    // A line of the list is the key, "|||" and the shown name. With the key in it, another program
    // of the same name cannot match.
    CHECK(std::find(shown.begin(), shown.end(), entry.key + "|||Wizard Game") != shown.end());

    // Wine's list runs the UninstallString, which starts the remover as the link does.
    RemoverRun removal;
    StartProgram(&removal, testutil::WineRemoveCommand(entry.key), in.root + "\\temp");
    AnswerRemover(&removal);
    CHECK_FALSE(testutil::Exists(in.dest));
    CHECK_FALSE(testutil::Exists(in.group));
    CHECK(testutil::ProgramEntriesForLog(in.logPath).empty());
    // The list is read again, since shown still holds the state before the removal. entry is the
    // test's own copy, so its key can still be used after the registry entry is gone.
    shown = testutil::WineProgramList();
    CHECK(std::find(shown.begin(), shown.end(), entry.key + "|||Wizard Game") == shown.end());
}
