// The installed game's entry in the system's list of installed programs: its key's name (one
// per installation, whatever else the list holds), its values after an installation, its
// UninstallString run as the list runs it, a second installation into the same destination,
// two installations side by side, a quit that rolls a second installation back, and a list
// key the user may not write.
#include <doctest/doctest.h>
#include <windows.h>
#include <map>
#include <string>
#include <vector>

#include "copy_fixture.h"
#include "gui_driver.h"
#include "install_worker.h"
#include "install_log.h"
#include "log_reader.h"
#include "paths.h"
#include "program_entries.h"
#include "setup_ids.h"
#include "setup_strings.h"
#include "test_util.h"
#include "uninstall_engine.h"
#include "uninstall_entry.h"
#include "wizard_state.h"
#include "runtime/memory.h"

using testutil::ProgramEntry;
using testutil::ProgramEntriesForLog;

namespace {

const std::vector<DataFile> kTree = {{"game.exe", 3000}, {"help.txt", 100}, {"maps\\map1.dat", 400}};

std::string Lowered(const std::string& text)
{
    return logread::Lower(text);
}

std::string KeyPath(const std::string& name)
{
    return std::string(testutil::kProgramListKey) + "\\" + name;
}

void SetText(HKEY root, const std::string& key, const char* value, const std::string& text)
{
    HKEY k;
    REQUIRE(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) == ERROR_SUCCESS);
    RegSetValueExA(k, value, 0, REG_SZ, (const BYTE*)text.c_str(), (DWORD)text.size() + 1);
    RegCloseKey(k);
}

// The key texts of the log's "regdeletekey:" records, in file order.
std::vector<std::string> DeleteKeyRecords(const std::string& logPath)
{
    std::vector<std::string> keys;
    for (const std::string& line : logread::ReadLog(logPath).lines)
        if (RecordKind(line.c_str()) == RECORD_REG_DELETE_KEY) keys.push_back(logread::RecordPath(line));
    return keys;
}

std::string RecordedKey(const ProgramEntry& entry)
{
    return Lowered("HKEY_LOCAL_MACHINE\\" + KeyPath(entry.key));
}

std::string Command(const Medium& m)
{
    return "\"" + m.launcher + "\" " + m.logPath;
}

// The one entry of the medium's installation (a failed check when there is not exactly one).
ProgramEntry EntryOf(const Medium& m)
{
    std::vector<ProgramEntry> entries = ProgramEntriesForLog(m.logPath);
    CHECK_MESSAGE(entries.size() == 1, entries.size() << " entries for " << m.logPath);
    return entries.empty() ? ProgramEntry() : entries[0];
}

// Everything an installation of the medium writes into the list, as setup's table names it.
void CheckEntryValues(const Medium& m, const ProgramEntry& entry)
{
    CHECK(entry.displayName == szAppName);
    CHECK(entry.uninstallString == Command(m));
    CHECK(Lowered(entry.displayIcon) == Lowered(m.InDest(szIcon) + ",0"));
    CHECK(entry.publisher == szCompanyName);
    CHECK(Lowered(entry.installLocation) == Lowered(m.dest));
    CHECK(entry.key.compare(0, strlen(szAppName) + 1, std::string(szAppName) + " ") == 0);
    std::vector<std::string> records = DeleteKeyRecords(m.logPath);
    REQUIRE(records.size() == 1);
    CHECK(records[0] == RecordedKey(entry));
}

void Install(const Medium& m)
{
    ResetCopyState();
    REQUIRE(SetCurrentDirectoryA(m.source.c_str()));
    snprintf(g_destPath, sizeof g_destPath, "%s", m.dest.c_str());
    REQUIRE(RunCopyState() == SETUP_FINISH);
}

// The removal from the log as the remover runs it, without its dialogs.
void RemoveThroughEngine(const Medium& m)
{
    char* logs = nullptr;
    UninstallFromLog(m.logPath.c_str(), &logs, nullptr, nullptr);
    REQUIRE(logs);
    UninstallFromLog(logs, nullptr, nullptr, nullptr);
    FreeBlock(logs);
}

std::string ShortForm(const std::string& path)
{
    char shortPath[MAX_PATH];
    DWORD length = GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath);
    REQUIRE(length > 0);
    REQUIRE(length < sizeof shortPath);
    return shortPath;
}

}  // namespace

TEST_CASE("the key's name: one per log, another installation's key passed over, the same key found wherever it stands")
{
    std::string root = testutil::FreshDir("entry_names");
    std::string log = root + "\\Game\\uninstall\\Name Game.log";
    CreateDirectoryA((root + "\\Game").c_str(), nullptr);
    CreateDirectoryA((root + "\\Game\\uninstall").c_str(), nullptr);
    testutil::WriteFile(log, "");   // as when the entry is written: the log exists
    REQUIRE(testutil::Exists(log));
    char first[UNINSTALL_KEY_NAME_SIZE], name[UNINSTALL_KEY_NAME_SIZE];
    int existing = -1;
    REQUIRE(FindUninstallKeyName("Name Game", log.c_str(), first, &existing));
    CHECK(existing == 0);
    CHECK(std::string(first).compare(0, 10, "Name Game ") == 0);
    CHECK(strlen(first) == strlen("Name Game ") + 8);
    // Asked again, the same name; another folder or another game, another name.
    REQUIRE(FindUninstallKeyName("Name Game", log.c_str(), name, &existing));
    CHECK(std::string(name) == first);
    std::string other = root + "\\Other\\uninstall\\Name Game.log";
    REQUIRE(FindUninstallKeyName("Name Game", other.c_str(), name, &existing));
    CHECK(std::string(name) != first);
    REQUIRE(FindUninstallKeyName("Name Gamf", log.c_str(), name, &existing));
    CHECK(std::string(name).substr(10) == std::string(first).substr(10));   // same log: same digits

    // Another product's key where this installation's would go: the next name.
    SetText(HKEY_LOCAL_MACHINE, KeyPath(first), "UninstallString", "\"C:\\other\\remove.exe\" " + other);
    char second[UNINSTALL_KEY_NAME_SIZE];
    REQUIRE(FindUninstallKeyName("Name Game", log.c_str(), second, &existing));
    CHECK(existing == 0);
    CHECK(std::string(second) != first);
    CHECK(std::string(second).compare(0, 10, "Name Game ") == 0);
    // Once this installation's key stands there, it is found, named by any form of the log's
    // path; also after the first name has been freed.
    SetText(HKEY_LOCAL_MACHINE, KeyPath(second), "UninstallString",
            "\"C:\\x\\Uninstall.exe\"  " + ShortForm(root) + "\\GAME\\uninstall\\NAME GAME.LOG");
    REQUIRE(FindUninstallKeyName("Name Game", log.c_str(), name, &existing));
    CHECK(std::string(name) == second);
    CHECK(existing == 1);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, KeyPath(first).c_str());
    REQUIRE(FindUninstallKeyName("Name Game", log.c_str(), name, &existing));
    CHECK(std::string(name) == second);
    CHECK(existing == 1);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, KeyPath(second).c_str());

    // Keys that name no log of this installation are another's: no UninstallString, one
    // without a quoted program, a value that is no text.
    struct Foreign {
        const char* what;
        const char* command;   // null: no UninstallString
        bool dword;
    };
    const Foreign foreign[] = {
        {"no UninstallString", nullptr, false},
        {"no quoted program", "C:\\x\\Uninstall.exe C:\\log.log", false},
        {"a number", nullptr, true},
    };
    for (const Foreign& f : foreign) {
        CAPTURE(f.what);
        SetText(HKEY_LOCAL_MACHINE, KeyPath(first), "DisplayName", "Name Game");
        if (f.command) SetText(HKEY_LOCAL_MACHINE, KeyPath(first), "UninstallString", f.command);
        if (f.dword) testutil::RegSetDword(HKEY_LOCAL_MACHINE, KeyPath(first), "UninstallString", 7);
        REQUIRE(FindUninstallKeyName("Name Game", log.c_str(), name, &existing));
        CHECK(std::string(name) != first);
        CHECK(existing == 0);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, KeyPath(first).c_str());
    }

    // A name that would open a subkey or hold control characters, and one too long for a key.
    REQUIRE(FindUninstallKeyName("A\\B\tC", log.c_str(), name, &existing));
    CHECK(std::string(name).substr(0, 6) == "A_B_C ");
    std::string longName(400, 'n');
    REQUIRE(FindUninstallKeyName(longName.c_str(), log.c_str(), name, &existing));
    CHECK(strlen(name) < UNINSTALL_KEY_NAME_SIZE);
    CHECK(std::string(name).substr(0, 100) == longName.substr(0, 100));
}

TEST_CASE("an entry is written only by a real run whose log takes its record, and recorded once however often it is written")
{
    std::string root = testutil::FreshDir("entry_direct");
    std::string dest = root + "\\Game";
    std::string log = dest + "\\uninstall\\Direct Game.log";
    std::string launcher = dest + "\\uninstall\\Uninstall.exe";
    std::string icon = dest + "\\game.exe";
    UninstallEntry entry = {"Direct Game", "Direct Maker", launcher.c_str(), log.c_str(), dest.c_str(), icon.c_str(), 2};
    int status = -1;

    // A session without a log file: nothing could ever remove the key.
    InstallSession* noFile = OpenInstallLog(nullptr, &status);
    REQUIRE(noFile);
    CHECK(AddUninstallEntry(noFile, &entry) == ENTRY_NOT_WANTED);
    CloseInstallLog(noFile);
    CHECK(ProgramEntriesForLog(log).empty());

    InstallSession* session = OpenInstallLog(log.c_str(), &status);
    REQUIRE(session);
    // A counting run.
    SetInstallOption(session, INSTALL_OPT_REAL, (const void*)(INT_PTR)0);
    CHECK(AddUninstallEntry(session, &entry) == ENTRY_NOT_WANTED);
    SetInstallOption(session, INSTALL_OPT_REAL, (const void*)(INT_PTR)1);
    CHECK(ProgramEntriesForLog(log).empty());
    CHECK(DeleteKeyRecords(log).empty());

    // A log that no longer takes appends: no record, so no key.
    char logPath[MAX_PATH];
    strcpy(logPath, session->logPath);
    snprintf(session->logPath, MAX_PATH, "%s\\gone\\Direct Game.log", root.c_str());
    CHECK(AddUninstallEntry(session, &entry) == ENTRY_NOT_LOGGED);
    strcpy(session->logPath, logPath);
    CHECK(ProgramEntriesForLog(log).empty());
    CHECK(DeleteKeyRecords(log).empty());
    CloseInstallLog(session);

    // Written twice by two sessions on the log: one key, one record.
    for (int i = 0; i < 2; ++i) {
        CAPTURE(i);
        session = OpenInstallLog(log.c_str(), &status);
        REQUIRE(session);
        CHECK(AddUninstallEntry(session, &entry) == ENTRY_WRITTEN);
        CHECK(AddUninstallEntry(session, &entry) == ENTRY_WRITTEN);
        CloseInstallLog(session);
        std::vector<ProgramEntry> entries = ProgramEntriesForLog(log);
        REQUIRE(entries.size() == 1);
        CHECK(entries[0].displayName == "Direct Game");
        CHECK(entries[0].publisher == "Direct Maker");
        CHECK(entries[0].displayIcon == icon + ",2");
        CHECK(entries[0].installLocation == dest);
        CHECK(entries[0].uninstallString == "\"" + launcher + "\" " + log);
        CHECK(DeleteKeyRecords(log) == std::vector<std::string>{RecordedKey(entries[0])});
    }
    // The uninstall engine takes it away with the rest.
    char* logs = nullptr;
    UninstallFromLog(log.c_str(), &logs, nullptr, nullptr);
    REQUIRE(logs);
    UninstallFromLog(logs, nullptr, nullptr, nullptr);
    FreeBlock(logs);
    CHECK(ProgramEntriesForLog(log).empty());
    CHECK_FALSE(testutil::Exists(dest));
}

TEST_CASE("the log path of an UninstallString")
{
    struct Case {
        const char* command;
        const char* log;   // null: none
    };
    const Case cases[] = {
        {"\"C:\\G\\uninstall\\Uninstall.exe\" C:\\G\\uninstall\\G.log", "C:\\G\\uninstall\\G.log"},
        {"\"C:\\My Games\\u.exe\"   C:\\My Games\\a b.log", "C:\\My Games\\a b.log"},
        {"\"C:\\u.exe\"", ""},
        {"C:\\u.exe C:\\a.log", nullptr},
        {"\"C:\\u.exe C:\\a.log", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        CAPTURE(c.command);
        const char* log = LogPathOfUninstallString(c.command);
        if (!c.log) {
            CHECK(log == nullptr);
        } else {
            REQUIRE(log);
            CHECK(std::string(log) == c.log);
        }
    }
}

TEST_CASE("an installation is in the list of installed programs; its UninstallString, run as the list runs it, removes it")
{
    UseTestStrings();
    g_hwndMain = Background();
    std::string strings = RemoverStrings();
    Medium m = MakeMedium("entry_values", kTree, &strings);
    std::map<std::string, DWORD> sharedBefore = testutil::SharedDllValues();
    Install(m);
    ProgramEntry entry = EntryOf(m);
    CheckEntryValues(m, entry);

    // The list hands the whole UninstallString to the process start as it stands.
    RemoveByCommand(m, entry.uninstallString);
    CheckNothingLeft(m, sharedBefore);
    bool found = true;
    testutil::RegGet(HKEY_LOCAL_MACHINE, KeyPath(entry.key), "DisplayName", &found);
    CHECK_FALSE(found);
}

TEST_CASE("installing again into the same destination updates the one key and records it once")
{
    UseTestStrings();
    g_hwndMain = Background();
    std::string strings = RemoverStrings();
    Medium m = MakeMedium("entry_again", kTree, &strings);
    std::map<std::string, DWORD> sharedBefore = testutil::SharedDllValues();
    Install(m);
    ProgramEntry first = EntryOf(m);

    // The same folder, named by its short form, and a new maker's name in the table.
    Medium again = m;
    again.dest = ShortForm(m.dest);
    again.uninstall = again.dest + "\\uninstall";
    again.logPath = again.uninstall + "\\" + szAppName + ".log";
    again.launcher = again.uninstall + "\\Uninstall.exe";
    REQUIRE(Lowered(again.dest) != Lowered(m.dest));
    char* maker = szCompanyName;
    szCompanyName = (char*)"Another Maker";
    Install(again);
    std::vector<ProgramEntry> entries = ProgramEntriesForLog(again.logPath);
    REQUIRE(entries.size() == 1);
    CHECK(entries[0].key == first.key);
    CHECK(entries[0].uninstallString == Command(again));
    CHECK(entries[0].publisher == "Another Maker");
    CHECK(ProgramEntriesForLog(m.logPath).empty());   // the first form's values are gone
    szCompanyName = maker;
    CHECK(DeleteKeyRecords(m.logPath) == std::vector<std::string>{RecordedKey(first)});

    RemoveThroughEngine(m);
    CheckNothingLeft(m, sharedBefore);
    bool found = true;
    testutil::RegGet(HKEY_LOCAL_MACHINE, KeyPath(first.key), "DisplayName", &found);
    CHECK_FALSE(found);
}

TEST_CASE("two installations side by side keep two keys, and each removal takes its own")
{
    UseTestStrings();
    g_hwndMain = Background();
    std::string strings = RemoverStrings();
    std::map<std::string, DWORD> sharedBefore = testutil::SharedDllValues();
    Medium a = MakeMedium("entry_side_a", kTree, &strings);
    Install(a);
    Medium b = MakeMedium("entry_side_b", kTree, &strings);
    Install(b);
    ProgramEntry entryA = EntryOf(a), entryB = EntryOf(b);
    CheckEntryValues(a, entryA);
    CheckEntryValues(b, entryB);
    CHECK(entryA.key != entryB.key);

    RemoveByCommand(a, entryA.uninstallString);
    CHECK_FALSE(testutil::Exists(a.dest));
    CHECK(ProgramEntriesForLog(a.logPath).empty());
    CHECK(EntryOf(b).key == entryB.key);
    CHECK(testutil::Exists(b.InDest("game.exe")));
    RemoveThroughEngine(b);
    CheckNothingLeft(a, sharedBefore);
    CheckNothingLeft(b, sharedBefore);
}

TEST_CASE("a quit during a second installation into the same destination keeps the first whole: files, group, entry, counts, and its removal")
{
    UseTestStrings();
    g_hwndMain = Background();
    std::string strings = RemoverStrings();
    Medium m = MakeMedium("entry_quit", {{"big.bin", 24u << 20}, {"game.exe", 100}}, &strings);
    std::map<std::string, DWORD> sharedBefore = testutil::SharedDllValues();
    Install(m);
    ProgramEntry entry = EntryOf(m);
    std::map<std::string, DWORD> sharedInstalled = testutil::SharedDllValues();
    unsigned logSize = testutil::ListedSize(m.logPath);
    // The player's own file beside the game: neither run knows it.
    testutil::WriteFile(m.InDest("save1.sav"), "the player's save");

    // Quit during the second installation, at its first progress (the large file is there
    // from the first one): the copy holds until the question is answered, long before the
    // large file is done.
    ResetCopyState();
    g_totalBytes = CountInstallBytes();
    HWND question = nullptr;
    Driver driver;
    CancelWhenUnderWay press(m.InDest("big.bin"));
    Start(&driver, [&] {
        question = WaitForMessageDialog(szAskToQuit);
        if (question) testutil::ClickButton(question, IDC_FIRST_BUTTON);
    });
    int next = RunCopyStateAfterPageOpens();
    REQUIRE(Join(&driver));
    REQUIRE(press.pressed);
    REQUIRE(question);
    CHECK(next == SETUP_EXIT);

    // The first installation as it was: every file whole, the group, the list entry, the log
    // (the second run added nothing it kept), the counts it took.
    CHECK(GetFileSizeBySearch(m.InDest("big.bin").c_str()) == 24u << 20);
    CHECK(testutil::ReadFile(m.InDest("game.exe")) == FileBytes("game.exe", 100));
    CHECK(testutil::Exists(m.launcher));
    CHECK(testutil::Exists(m.strings));
    CHECK(TreeEntries(m.group).size() == 5);
    CheckEntryValues(m, EntryOf(m));
    CHECK(EntryOf(m).key == entry.key);
    CHECK(testutil::ListedSize(m.logPath) >= logSize);
    CHECK(testutil::SharedDllValues() == sharedInstalled);
    CHECK(testutil::ReadFile(m.InDest("save1.sav")) == "the player's save");

    // And it still removes, all but the player's file.
    RemoveThroughEngine(m);
    CHECK(testutil::ReadFile(m.InDest("save1.sav")) == "the player's save");
    DeleteFileA(m.InDest("save1.sav").c_str());
    RemoveDirectoryA(m.dest.c_str());
    CheckNothingLeft(m, sharedBefore);
}

TEST_CASE("a list key the user may not write: the installation goes on, with no entry and no record on Windows NT")
{
    UseTestStrings();
    g_hwndMain = Background();
    std::string strings = RemoverStrings();
    Medium m = MakeMedium("entry_denied", kTree, &strings);
    std::map<std::string, DWORD> sharedBefore = testutil::SharedDllValues();
    {
        testutil::ReadOnlyProgramList readOnly;
        REQUIRE(readOnly.applied);
        Install(m);
    }
    CHECK(testutil::ReadFile(m.InDest("game.exe")) == FileBytes("game.exe", 3000));
    CHECK(TreeEntries(m.group).size() == 5);
    if (testutil::ExpectedPlatform() == 2) {
        CHECK(ProgramEntriesForLog(m.logPath).empty());
        CHECK(DeleteKeyRecords(m.logPath).empty());
    } else {
        // Windows 95 and 98 keep no rights on registry keys: the entry is written.
        CheckEntryValues(m, EntryOf(m));
    }
    RemoveThroughEngine(m);
    CheckNothingLeft(m, sharedBefore);
}
