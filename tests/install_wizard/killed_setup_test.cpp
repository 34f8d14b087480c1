// setup.exe killed at many moments of its copy, as a power cut or the task manager would end
// it: the moment each item of the installation appears on disk (or in the registry), the
// moment the log reaches each of its records, and random moments. After every kill the
// removal runs from the log the installation left, and the machine must be as it was before:
// no file or folder of the installation, no Start-menu group, no entry in the list of
// installed programs, every shared count as before.
//
// One medium is staged for every run, and the prefix is kept from run to run: each run
// starts setup.exe, plays the user through its pages to the copy, and kills it there.
#include <doctest/doctest.h>
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "gui_driver.h"
#include "install_log.h"
#include "log_reader.h"
#include "round_trip_fixture.h"
#include "program_entries.h"
#include "remover_run.h"
#include "setup_medium.h"
#include "shell_links.h"
#include "test_util.h"
#include "uninstall_engine.h"
#include "wizard_pages.h"
#include "runtime/memory.h"

using namespace roundtrip;

namespace {

const DWORD kKilled = 0xDEAD;
const char kProgramFilesKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
enum { FIRST_BUTTON = 1018, DEST_INSTALL = 1002, SYSREQ_IGNORE = 1013, EREG_LATER = 1007 };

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

const std::vector<Entry> kData = {
    {"game.exe", std::string(3000, 'g')},
    {"help.txt", "help for the game\r\n"},
    {"bin\\engine.dll", std::string(1500000, 'e')},
    {"bin\\sound.dll", std::string(300000, 's')},
    {"levels\\one.dat", std::string(700, '1')},
    {"levels\\maps\\map.dat", std::string(200000, 'm')},
    {"saves\\", ""},
};

// The counts as the uninstall engine reads them: a value of 0 or 1 is no sharing at all, the
// same as no value (a removal leaves a count of 1 in place).
MachineState Counted(MachineState state)
{
    for (auto it = state.shared.begin(); it != state.shared.end();)
        it = it->second > 1 ? std::next(it) : state.shared.erase(it);
    return state;
}

std::set<std::string> ListKeys()
{
    std::set<std::string> keys;
    for (const testutil::ProgramEntry& e : testutil::ProgramEntries()) keys.insert(e.key);
    return keys;
}

unsigned SizeOf(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return data.nFileSizeLow;
}

// Where the run is killed.
struct KillPoint {
    enum Kind { NONE, ITEM, LOG_SIZE, TIME } kind = NONE;
    std::string item;        // a path, or the list key's path below HKEY_LOCAL_MACHINE
    bool itemIsKey = false;
    unsigned logSize = 0;    // the log holds this many bytes
    DWORD delay = 0;         // milliseconds after the log's opening records
    std::string What() const
    {
        if (kind == ITEM) return "when " + item + " appeared";
        if (kind == LOG_SIZE) return "when the log reached " + std::to_string(logSize) + " bytes";
        if (kind == TIME) return std::to_string(delay) + " ms into the copy";
        return "never";
    }
};

bool Appeared(const KillPoint& point)
{
    if (!point.itemIsKey) return GetFileAttributesA(point.item.c_str()) != 0xFFFFFFFF;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, point.item.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

struct RunSeen {
    std::vector<std::string> pages;
    bool copyShown = false;
    bool killedDuringCopy = false;   // the copy page was still there when the process was ended
    bool finished = false;
    DWORD copyTime = 0;              // from the log's opening records to the copy page's end
};

struct Game {
    std::string root, medium, programs, dest, uninstall, log, group;
    std::string programFilesBefore;
    unsigned openingSize = 0;   // the log's size once its opening records are written

    Game()
    {
        root = testutil::FreshDir("killed_setup");
        medium = testutil::FreshDir("killed_setup_medium");
        REQUIRE(testutil::Exists(testutil::StageSetup(medium)));
        testutil::SetupTexts texts = testutil::WizardTexts({
            {"szAppName", "Killed Game"}, {"szCompanyName", "GI Kill Co"}, {"szProgramFolder", "GI Killed Setup"},
            {"szProgramExecutable", "game.exe"}, {"szHelpFile", "help.txt"}, {"szIcon", "game.exe"},
            {"szPlay", "Play"}, {"szTechnicalHelp", "Help"}, {"szUninstall", "Uninstall"},
            {"szVexoWebsite", "Vexo"}, {"szDovrakWebsite", "Dovrak"}, {"szVexoURL", "http://vexo.example/"},
            {"szDovrakURL", "http://dovrak.example/"},
        });
        testutil::WriteFile(medium + "\\strings.dat", testutil::SetupTableFile(texts));
        testutil::WriteFile(medium + "\\main.bmp", SmallBitmap());
        testutil::WriteFile(medium + "\\ereg.bmp", SmallBitmap());
        testutil::WriteFile(medium + "\\uninst_e.dat", "the remover's strings");
        MakeTree(medium + "\\data", kData);

        // The default destination: the test's own Program Files, the company, the game.
        programs = root + "\\Program Files";
        CreateDirectoryA(programs.c_str(), nullptr);
        programFilesBefore = testutil::RegGet(HKEY_LOCAL_MACHINE, kProgramFilesKey, "ProgramFilesDir").c_str();
        SetProgramFiles(programs);
        dest = programs + "\\GI Kill Co\\Killed Game";
        uninstall = dest + "\\uninstall";
        log = uninstall + "\\Killed Game.log";
        group = testutil::ProgramsFolder() + "\\GI Killed Setup";
        testutil::RemoveTree(group);
    }
    ~Game() { SetProgramFiles(programFilesBefore); }

    static void SetProgramFiles(const std::string& folder)
    {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProgramFilesKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
        RegSetValueExA(key, "ProgramFilesDir", 0, REG_SZ, (const BYTE*)folder.c_str(), (DWORD)folder.size() + 1);
        RegCloseKey(key);
    }

    // Waits until the kill point is reached (or the copy is over); false when it never came.
    bool WaitForPoint(const KillPoint& point, HWND page, DWORD copyStart)
    {
        while (IsWindow(page)) {
            if (point.kind == KillPoint::ITEM && Appeared(point)) return true;
            if (point.kind == KillPoint::LOG_SIZE && SizeOf(log) >= point.logSize) return true;
            if (point.kind == KillPoint::TIME && GetTickCount() - copyStart >= point.delay) return true;
            Sleep(1);
        }
        return false;
    }

    // One run of setup.exe through its pages, killed at the point (a NONE point lets it finish).
    RunSeen Run(const KillPoint& point)
    {
        RunSeen seen;
        std::string line = "\"" + medium + "\\setup.exe\"";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        REQUIRE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, root.c_str(), &si, &pi));
        CloseHandle(pi.hThread);
        std::set<HWND> answered;
        DWORD start = GetTickCount();
        bool done = false;
        while (!done && GetTickCount() - start < 60000 && WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
            for (HWND d : testutil::DialogsOf(pi.dwProcessId)) {
                if (answered.count(d)) continue;
                std::string page = testutil::PageName(d);
                if (page == "sysreq") {
                    Sleep(300);   // a page whose checks all pass closes by itself
                    if (!IsWindow(d) || !IsWindowVisible(d)) continue;
                }
                answered.insert(d);
                seen.pages.push_back(page);
                if (page == "welcome" || page == "finish") {
                    seen.finished = page == "finish";
                    testutil::ClickButton(d, FIRST_BUTTON);
                } else if (page == "destination") {
                    testutil::ClickButton(d, DEST_INSTALL);
                } else if (page == "sysreq") {
                    testutil::ClickButton(d, SYSREQ_IGNORE);
                } else if (page == "ereg") {
                    testutil::ClickButton(d, EREG_LATER);
                } else if (page == "copy") {
                    seen.copyShown = true;
                    done = Copy(point, d, pi.hProcess, &seen);
                } else {
                    done = true;   // a page this drive does not expect: the run is ended below
                }
                break;
            }
            Sleep(2);
        }
        if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, 10000);
        CloseHandle(pi.hProcess);
        return seen;
    }

    // The copy page is up: kill at the point, or with no point wait for the page to close.
    // True when the run is over.
    bool Copy(const KillPoint& point, HWND page, HANDLE process, RunSeen* seen)
    {
        DWORD wait = GetTickCount();
        while (SizeOf(log) < openingSize && IsWindow(page) && GetTickCount() - wait < 20000) Sleep(1);
        DWORD copyStart = GetTickCount();
        if (point.kind == KillPoint::NONE) {
            while (IsWindow(page) && GetTickCount() - copyStart < 60000) Sleep(1);
            seen->copyTime = GetTickCount() - copyStart;
            return false;   // on to the Finish page
        }
        bool reached = WaitForPoint(point, page, copyStart);
        if (!reached) seen->copyTime = GetTickCount() - copyStart;   // the copy ended first
        bool during = reached && IsWindow(page);
        TerminateProcess(process, kKilled);
        WaitForSingleObject(process, 10000);
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        seen->killedDuringCopy = during && code == kKilled;
        return true;
    }

    // Data files that are there but shorter than their source: copies cut short.
    int PartialFiles() const
    {
        int partial = 0;
        for (const Entry& e : kData) {
            if (e.path.back() == '\\') continue;
            std::string target = dest + "\\" + e.path;
            if (testutil::Exists(target) && SizeOf(target) < e.bytes.size()) ++partial;
        }
        return partial;
    }

    // The removal from the log, as the remover runs it; then what differs from before.
    std::string RemoveAndCompare(const MachineState& before, const std::set<std::string>& keysBefore)
    {
        std::string differences;
        if (testutil::Exists(log)) {
            char* list = nullptr;
            // The killed process's handles may take a moment to go.
            for (int attempt = 0; attempt < 100 && !list; ++attempt) {
                if (attempt) Sleep(10);
                UninstallFromLog(log.c_str(), &list, nullptr, nullptr);
            }
            if (list) {
                UninstallFromLog(list, nullptr, nullptr, nullptr);
                FreeBlock(list);
            } else {
                differences += "the log could not be read\n";
            }
        }
        differences += Differences(Counted(before), Counted(Snapshot(root)));
        if (testutil::Exists(group)) differences += "the Start-menu group is left\n";
        std::set<std::string> keys = ListKeys();
        for (const std::string& k : keys)
            if (!keysBefore.count(k)) differences += "list entry " + k + " is left\n";
        if (!differences.empty()) CleanUp(before, keysBefore);
        return differences;
    }

    // Puts the machine back as it was, so that the next run starts from there.
    void CleanUp(const MachineState& before, const std::set<std::string>& keysBefore)
    {
        testutil::RemoveTree(dest);
        testutil::RemoveTree(programs + "\\GI Kill Co");
        testutil::RemoveTree(group);
        for (const std::string& k : ListKeys())
            if (!keysBefore.count(k)) RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(testutil::kProgramListKey) + "\\" + k).c_str());
        MachineState now = Snapshot(root);
        for (const auto& value : now.shared)
            if (!before.shared.count(value.first)) testutil::RegDeleteValueIfAny(HKEY_LOCAL_MACHINE, kSharedDlls, value.first);
        for (const auto& value : before.shared) testutil::RegSetDword(HKEY_LOCAL_MACHINE, kSharedDlls, value.first, value.second);
    }
};

// Every item of a complete installation in the order of its records (the log's own folders
// and the log itself left out: they are made before the copy starts), and the log's size after
// each record.
struct Recorded {
    std::vector<KillPoint> items;
    std::vector<unsigned> sizes;
    unsigned openingSize = 0;
};

Recorded ReadRecorded(const Game& game)
{
    Recorded r;
    logread::LogContents contents = logread::ReadLog(game.log);
    unsigned size = LOG_SIGNATURE_LENGTH;
    bool opening = true;
    for (const std::string& line : contents.lines) {
        size += 2 + (unsigned)line.size();
        std::string path = logread::RecordPath(line);
        if (opening) {
            if (logread::Lower(path) == logread::Lower(game.log)) {
                opening = false;
                r.openingSize = size;
            }
            continue;
        }
        r.sizes.push_back(size);
        KillPoint item;
        item.kind = KillPoint::ITEM;
        if (RecordKind(line.c_str()) == RECORD_REG_DELETE_KEY) {
            item.itemIsKey = true;
            item.item = path.substr(path.find('\\') + 1);   // below HKEY_LOCAL_MACHINE
        } else {
            item.item = path;
        }
        r.items.push_back(item);
    }
    return r;
}

}  // namespace

TEST_CASE("setup.exe killed at any moment of its copy leaves a log from which the removal takes back everything")
{
    Game game;
    MachineState before = Snapshot(game.root);
    std::set<std::string> keysBefore = ListKeys();

    // A whole installation first: its records, and how long its copy takes.
    RunSeen whole = game.Run(KillPoint());
    std::string pages;
    for (const std::string& p : whole.pages) pages += p + "; ";
    CAPTURE(pages);
    REQUIRE(whole.finished);
    Recorded recorded = ReadRecorded(game);
    REQUIRE(recorded.openingSize > 0);
    REQUIRE(recorded.items.size() > 10);
    // The list entry is recorded right after the launcher and the remover's strings, before the
    // game's data, so that an installation cut short is listed.
    REQUIRE(recorded.items.size() > 2);
    CHECK(logread::Lower(recorded.items[1].item) == logread::Lower(game.uninstall + "\\strings.dat"));
    CHECK(recorded.items[2].itemIsKey);
    game.openingSize = recorded.openingSize;
    CHECK(game.RemoveAndCompare(before, keysBefore) == "");
    MESSAGE(recorded.items.size() << " items recorded after the log's opening; copy " << whole.copyTime << " ms");

    int killPoints = 0, partial = 0, failures = 0, runs = 0;
    DWORD copyTime = whole.copyTime;
    auto killAt = [&](const KillPoint& point) {
        ++runs;
        RunSeen seen = game.Run(point);
        // A copy that ended before a moment of it came: the copy is quicker now than the
        // first run's, and the next moments are drawn from the time this one took.
        if (point.kind == KillPoint::TIME && seen.copyTime) copyTime = seen.copyTime;
        if (seen.killedDuringCopy) {
            ++killPoints;
            partial += game.PartialFiles();
        }
        std::string differences = game.RemoveAndCompare(before, keysBefore);
        std::string shown;
        for (const std::string& p : seen.pages) shown += p + "; ";
        CHECK_MESSAGE(seen.copyShown, "killed " << point.What() << ": the copy page never came; pages: " << shown);
        CHECK_MESSAGE(differences.empty(), "killed " << point.What() << ":\n" << differences);
        if (!differences.empty() || !seen.copyShown) ++failures;
    };

    // The moment each item appears: a file made before its record would be left unrecorded.
    for (const KillPoint& item : recorded.items)
        if (failures < 3) killAt(item);
    // The moment the log reaches each record: the item that record names is being made.
    for (unsigned size : recorded.sizes) {
        if (failures >= 3) break;
        KillPoint point;
        point.kind = KillPoint::LOG_SIZE;
        point.logSize = size;
        killAt(point);
    }
    // Random moments of the copy.
    DWORD seed = GetTickCount();
    MESSAGE("random kills from seed " << seed);
    for (int i = 0; (i < 20 || killPoints < 55) && i < 40 && failures < 3; ++i) {
        seed = seed * 1103515245u + 12345u;
        KillPoint point;
        point.kind = KillPoint::TIME;
        point.delay = (seed >> 8) % (copyTime + 1);
        killAt(point);
    }
    MESSAGE(killPoints << " kills during the copy in " << runs << " runs; " << partial << " copies cut short");
    CHECK(partial > 0);
    CHECK(killPoints >= 50);
    CHECK(failures == 0);
}

TEST_CASE("setup.exe killed during its copy is listed, and its list entry alone removes everything it made")
{
    Game game;
    MachineState before = Snapshot(game.root);
    std::set<std::string> keysBefore = ListKeys();

    KillPoint point;
    point.kind = KillPoint::ITEM;
    point.item = game.dest + "\\bin\\engine.dll";   // the game's data is being copied
    RunSeen seen = game.Run(point);
    REQUIRE(seen.killedDuringCopy);
    CHECK_FALSE(testutil::Exists(game.group));   // the Start-menu group comes last: not made yet
    std::vector<testutil::ProgramEntry> entries = testutil::ProgramEntriesForLog(game.log);
    REQUIRE(entries.size() == 1);

    // The list's Remove: its UninstallString as the list hands it to the system, every
    // question of the remover answered yes (or OK).
    std::string temp = testutil::FreshDir("killed_setup_temp");
    {
        RemoverRun run;
        StartProgram(&run, entries[0].uninstallString, temp);
        for (int boxes = 0; boxes < 5 && !Poll(&run); ++boxes) {
            HWND box = WaitForRemoverBox(&run, 5000);
            if (!box) break;
            BoxSeen shown = ReadBox(box);
            bool question = std::find(shown.buttons.begin(), shown.buttons.end(), IDYES) != shown.buttons.end();
            Answer(box, question ? IDYES : IDOK);
        }
        CHECK(WaitForEnd(&run, 30000));
        // The remover's own copy is left for the restart, as after every removal; the rest of
        // the machine is compared below.
        CheckTempCleanedUp(run);
    }
    if (before.pending.empty()) testutil::ClearPendingMoves();
    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, sizeof windows);
    if (!before.wininitExists) DeleteFileA((std::string(windows) + "\\wininit.ini").c_str());
    std::string differences = Differences(Counted(before), Counted(Snapshot(game.root)));
    if (testutil::Exists(game.group)) differences += "the Start-menu group is left\n";
    for (const std::string& k : ListKeys())
        if (!keysBefore.count(k)) differences += "list entry " + k + " is left\n";
    CHECK_MESSAGE(differences.empty(), differences);
    if (!differences.empty()) game.CleanUp(before, keysBefore);
}
