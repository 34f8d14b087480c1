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
#include "remover_run.h"
#include "scramble_table.h"
#include "setup_medium.h"
#include "setup_strings.h"
#include "shell_links.h"
#include "test_util.h"

namespace {

// Controls of setup's pages.
enum {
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
        if (!written.insert(entry.name).second) continue;
        plain += std::string("##") + entry.name + "\r\n" + TextOf(entry.name) + "\r\n";
    }
    plain += "// end\r\n";
    ScrambleBytes(reinterpret_cast<unsigned char*>(&plain[0]), (unsigned)plain.size(), g_scrambleTable);
    return plain;
}

// A 2 x 2 picture of 24-bit pixels.
std::string SmallBitmap()
{
    const unsigned char bytes[] = {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,               // file header
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,   // info header
        16, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 255, 0, 255, 0, 0, 0,                                   // two rows, padded
        255, 0, 0, 255, 255, 255, 0, 0,
    };
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

void MakeFile(const std::string& path, const std::string& bytes)
{
    std::string folder = path.substr(0, path.rfind('\\'));
    for (size_t p = folder.find('\\', 3);; p = folder.find('\\', p + 1)) {
        CreateDirectoryA(folder.substr(0, p).c_str(), nullptr);
        if (p == std::string::npos) break;
    }
    testutil::WriteFile(path, bytes);
}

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
    std::set<HWND> answered;
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 90000) {
        if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) break;
        for (HWND d : testutil::DialogsOf(processId)) {
            if (answered.count(d)) continue;
            std::string title = testutil::WindowText(d);
            if (title == TextOf("szCopyTitle")) {
                if (run->pages.empty() || run->pages.back() != "copy") run->pages.push_back("copy");
                continue;
            }
            if (title == TextOf("szChooseFolderTitle")) {
                run->pages.push_back("destination");
                run->destShown = testutil::ItemText(d, DEST_PATH);
                answered.insert(d);
                testutil::ClickButton(d, DEST_INSTALL);
                continue;
            }
            if (title == TextOf("szSysReqTitle")) {
                Sleep(300);   // a page whose checks all pass closes by itself
                if (!IsWindow(d) || !IsWindowVisible(d)) continue;
                run->pages.push_back("sysreq");
                answered.insert(d);
                testutil::ClickButton(d, SYSREQ_IGNORE);
                continue;
            }
            if (!GetDlgItem(d, MESSAGE_TEXT) || !GetDlgItem(d, FIRST_BUTTON)) continue;
            std::string text = testutil::ItemText(d, MESSAGE_TEXT);
            if (text == TextOf("szWelcome")) run->pages.push_back("welcome");
            else if (text == TextOf("szDirectXError")) run->pages.push_back("directx");
            else if (text == TextOf("szFinish")) run->pages.push_back("finish"), run->finished = true;
            else run->pages.push_back("message: " + text);
            answered.insert(d);
            testutil::ClickButton(d, FIRST_BUTTON);
        }
        Sleep(10);
    }
    run->ended = WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
    if (!run->ended) TerminateProcess(process, 99);
    GetExitCodeProcess(process, &run->exitCode);
}

std::string Lowered(const std::string& text)
{
    return logread::Lower(text);
}

}  // namespace

TEST_CASE("setup.exe installs a game through every page, and its uninstall link removes it")
{
    std::string root = testutil::FreshDir("wizard");
    std::string medium = root + "\\medium";
    std::string setup = testutil::StageSetup(medium);
    REQUIRE(testutil::Exists(setup));
    testutil::WriteFile(medium + "\\strings.dat", SetupTable());
    testutil::WriteFile(medium + "\\main.bmp", SmallBitmap());
    testutil::WriteFile(medium + "\\ereg.bmp", SmallBitmap());
    std::string uninstallerTable = Scrambled(PlainTable());
    testutil::WriteFile(medium + "\\uninst_e.dat", uninstallerTable);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"game.exe", std::string(5000, 'g')},
        {"help.txt", "help for the game\r\n"},
        {"bin\\engine.dll", std::string(200000, 'e')},
        {"levels\\one.dat", std::string(700, '1')},
    };
    for (const auto& f : files) MakeFile(medium + "\\data\\" + f.first, f.second);

    // The default destination is Program Files, the company and the game.
    std::string programFiles = testutil::RegGet(HKEY_LOCAL_MACHINE, kProgramFilesKey, "ProgramFilesDir");
    std::string testPrograms = root + "\\Program Files";
    CreateDirectoryA(testPrograms.c_str(), nullptr);
    HKEY key;
    REQUIRE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProgramFilesKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS);
    RegSetValueExA(key, "ProgramFilesDir", 0, REG_SZ, (const BYTE*)testPrograms.c_str(), (DWORD)testPrograms.size() + 1);
    std::string dest = testPrograms + "\\GI Wizard Co\\Wizard Game";
    std::string group = testutil::ProgramsFolder() + "\\GI Wizard Game";
    testutil::RemoveTree(group);

    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::string line = "\"" + setup + "\"";
    REQUIRE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, root.c_str(), &si, &pi));
    CloseHandle(pi.hThread);
    WizardRun run;
    DriveWizard(pi.hProcess, pi.dwProcessId, &run);
    CloseHandle(pi.hProcess);
    RegSetValueExA(key, "ProgramFilesDir", 0, REG_SZ, (const BYTE*)programFiles.c_str(),
                   (DWORD)strlen(programFiles.c_str()) + 1);
    RegCloseKey(key);

    std::string shown;
    for (const std::string& p : run.pages) shown += p + "; ";
    CAPTURE(shown);
    CHECK(run.ended);
    CHECK(run.exitCode == 0);
    REQUIRE(run.finished);
    REQUIRE(run.pages.size() >= 3);
    CHECK(run.pages.front() == "welcome");
    CHECK(std::find(run.pages.begin(), run.pages.end(), "copy") != run.pages.end());
    CHECK(run.pages.back() == "finish");
    for (const std::string& p : run.pages) CHECK(p.compare(0, 8, "message:") != 0);
    // The real destination page shows the folder; until it is there, the page ends at once.
    if (std::find(run.pages.begin(), run.pages.end(), "destination") != run.pages.end())
        CHECK(Lowered(run.destShown) == Lowered(dest));

    // What was installed.
    for (const auto& f : files) {
        CAPTURE(f.first);
        CHECK(testutil::ReadFile(dest + "\\" + f.first) == f.second);
    }
    std::string uninstall = dest + "\\uninstall";
    std::string logPath = uninstall + "\\Wizard Game.log";
    CHECK(testutil::ReadFile(uninstall + "\\strings.dat") == uninstallerTable);
    CHECK(testutil::ReadFile(uninstall + "\\Uninstall.exe") ==
          testutil::ReadFile(testutil::BuildPath("uninstall/uninstall.exe")));
    std::vector<std::string> records = logread::RecordPaths(logPath);
    REQUIRE(records.size() > 8);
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
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) entries.push_back(data.cFileName);
        } while (FindNextFileA(search, &data));
        FindClose(search);
    }
    REQUIRE(entries.size() == 5);
    std::string uninstallLink;
    for (const std::string& e : entries) {
        size_t start = e.find_first_not_of(" \xA0");
        if (e.substr(start) == "Uninstall.lnk") uninstallLink = group + "\\" + e;
    }
    REQUIRE(!uninstallLink.empty());
    testutil::LinkInfo link = testutil::ReadLink(uninstallLink);
    REQUIRE(link.loaded);
    CHECK(Lowered(link.target) == Lowered(uninstall + "\\Uninstall.exe"));
    CHECK(link.arguments == logPath);

    // Removed through the link.
    std::string temp = root + "\\temp";
    CreateDirectoryA(temp.c_str(), nullptr);
    RemoverRun removal;
    StartProgram(&removal, "\"" + link.target + "\" " + link.arguments, temp);
    HWND confirm = WaitForRemoverBox(&removal);
    REQUIRE_MESSAGE(confirm, "no confirmation");
    CHECK(ReadBox(confirm).text == WithName(TableText("szDeleteQ"), "Wizard Game"));
    CHECK(WaitForLauncherEnd(&removal));
    Answer(confirm, IDYES);
    HWND done = WaitForRemoverBox(&removal);
    REQUIRE_MESSAGE(done, "no final message");
    CHECK(ReadBox(done).text == WithName(TableText("szDeleted"), "Wizard Game"));
    Answer(done, IDOK);
    REQUIRE(WaitForEnd(&removal));
    CHECK_FALSE(testutil::Exists(dest));
    CHECK_FALSE(testutil::Exists(group));
    CHECK(testutil::Exists(testPrograms));   // it was there before
}
