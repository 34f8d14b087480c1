// Logs that name what their installation cannot have made, and logs damaged on disk: the
// records are refused (and reported) or passed over, nothing outside the installation changes,
// and the damage is found before anything is removed.
#include <doctest/doctest.h>
#include <windows.h>
#include <shlobj.h>

#include <functional>
#include <string>
#include <vector>

#include "install_log.h"
#include "log_damage.h"
#include "log_fixture.h"
#include "test_util.h"
#include "uninstall_engine.h"
#include "undo_scope.h"

using fixture::DeleteRecord;
using fixture::KeyRecord;
using fixture::Lower;
using fixture::Recorder;
using fixture::Stamp;
using fixture::ValueRecord;

namespace {

// Both keys are written without their root, so the same text serves a registry call below
// HKEY_LOCAL_MACHINE and, after "hkey_local_machine\", the key text of a record.
const char kList[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char kCurrentVersion[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

std::string WindowsFolder()
{
    char path[MAX_PATH];
    GetWindowsDirectoryA(path, MAX_PATH);
    return path;
}

std::string SystemFolder()
{
    char path[MAX_PATH];
    GetSystemDirectoryA(path, MAX_PATH);
    return path;
}

// The path starts empty, so a failed lookup returns an empty string, and the tests stop on that
// with REQUIRE before they build paths from it. The item list belongs to the caller and is given
// back with CoTaskMemFree.
std::string ShellFolder(int csidl)
{
    LPITEMIDLIST list = nullptr;
    char path[MAX_PATH] = "";
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) && list) {
        SHGetPathFromIDListA(list, path);
        CoTaskMemFree(list);
    }
    return path;
}

// Any failure to open the key for reading counts as absent, not just a missing key.
bool KeyExists(HKEY root, const std::string& key)
{
    HKEY k;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

// Creates the key, with any missing parents, or opens the one that is there, so it can be repeated
// for every row. A key that can't be made ends the test case.
void SetText(HKEY root, const std::string& key, const std::string& name, const std::string& text)
{
    HKEY k;
    REQUIRE(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) == ERROR_SUCCESS);
    // The size of a REG_SZ value counts the terminating NUL, hence the 1 added to the text's
    // length.
    RegSetValueExA(k, name.c_str(), 0, REG_SZ, (const BYTE*)text.c_str(), (DWORD)text.size() + 1);
    RegCloseKey(k);
}

// A small installation as setup leaves it: the destination with its uninstall folder, the
// launcher, its strings, the log, a game file and the entry in the list of installed programs.
struct Game {
    // Full paths, apart from entry, which is a key below HKEY_LOCAL_MACHINE. For the name
    // "foreign" it ends in "\gitest foreign".
    std::string dir, dest, uninstall, log, launcher, strings, bin, program, entry;
    // The log lines of an undamaged installation, eight in all. Write adds a test's own lines
    // after them and leaves this list as it is, so tests use its size as the expected count.
    std::vector<std::string> records;

    // Makes the files on disk and the entry, but not the log: a test has to call Write before it
    // removes or examines the installation.
    explicit Game(const std::string& name)
    {
        dir = testutil::FreshDir(name);
        dest = dir + "\\Game";
        uninstall = dest + "\\uninstall";
        log = uninstall + "\\Game.log";
        launcher = uninstall + "\\Uninstall.exe";
        strings = uninstall + "\\strings.dat";
        bin = dest + "\\bin";
        program = bin + "\\game.exe";
        entry = std::string(kList) + "\\gitest " + name;
        // CreateDirectoryA makes one level at a time, so the destination must come before the two
        // folders inside it.
        CreateDirectoryA(dest.c_str(), nullptr);
        CreateDirectoryA(uninstall.c_str(), nullptr);
        CreateDirectoryA(bin.c_str(), nullptr);
        testutil::WriteFile(launcher, "MZ launcher");
        testutil::WriteFile(strings, "strings");
        testutil::WriteFile(program, "MZ game");
        // The uninstall string is what ties the entry to this log. An entry whose string names
        // another log is refused, as the row with the other game's entry shows.
        SetText(HKEY_LOCAL_MACHINE, entry, "UninstallString", "\"" + launcher + "\" " + log);
        // Stamps 1 to 8 in file order: destination, uninstall folder, log, launcher, strings,
        // entry, bin, program. Undo runs from the last line to the first, so the program goes
        // before bin, and the destination, recorded first, goes when everything in it has had its
        // turn.
        unsigned t = 1;
        for (const std::string& path : {dest, uninstall, log, launcher, strings})
            records.push_back(DeleteRecord(Stamp(t++), path));
        records.push_back(KeyRecord(Stamp(t++), "HKEY_LOCAL_MACHINE\\" + entry));
        records.push_back(DeleteRecord(Stamp(t++), bin));
        records.push_back(DeleteRecord(Stamp(t++), program));
    }

    // The added lines stand last in the file and are therefore undone first, while the
    // installation is still whole. Each call replaces the log with the base records and the new
    // lines.
    void Write(const std::vector<std::string>& more, int type = 2) const
    {
        std::vector<std::string> lines = records;
        lines.insert(lines.end(), more.begin(), more.end());
        fixture::WriteLog(log, type, lines);
    }

    // Looks at the destination and the entry alone. That is enough for the files, since the folder
    // can't be gone while something is left in it.
    bool Gone() const { return !testutil::Exists(dest) && !KeyExists(HKEY_LOCAL_MACHINE, entry); }
};

// What one run of Remove saw: the calls of each pass kept apart, the damage count, and the answer
// of the caller's check made between the passes.
struct Removal {
    Recorder detection, undo;
    LogDamage damage = {};
    bool detectionChangedNothing = false;
};

// The remover's order: collection with its detection pass, the damage of the list, then the
// undo pass.
Removal Remove(const Game& game, const std::function<bool()>& nothingChanged)
{
    Removal r;
    char* list = nullptr;
    // With a place for the list, the call collects the logs and runs detection with undo 0.
    // Without one, as further down, it undoes the logs of the list it is given.
    UninstallFromLog(game.log.c_str(), &list, fixture::Record, &r.detection);
    REQUIRE(list != nullptr);
    // Has to come before the undo pass, which deletes the very log that is examined here.
    FindLogDamage(list, &r.damage);
    // Asked at this point because after the undo pass the files it looks for are gone in any case.
    r.detectionChangedNothing = nothingChanged();
    UninstallFromLog(list, nullptr, fixture::Record, &r.undo);
    free(list);
    return r;
}

// The status of the first call for the path. The wanted path is put in lower case and the recorded
// one is compared as it is. A result of -1 means no call named the path, so a record passed over
// in silence does not count as refused.
int StatusOf(const Recorder& r, const std::string& path)
{
    for (const fixture::Call& c : r.calls)
        if (c.hasPath && c.path == Lower(path)) return c.status;
    return -1;
}

}  // namespace

// Each row adds one foreign record to a whole installation and runs both passes. The record must
// be reported as refused, its target must stay, and the installation around it must still go.
TEST_CASE("records of what the installation cannot have made are refused and reported, and change nothing")
{
    std::string documents = ShellFolder(CSIDL_PERSONAL);
    REQUIRE(!documents.empty());
    // The result is not looked at, as the folder is usually there already.
    CreateDirectoryA(documents.c_str(), nullptr);
    std::string thesis = documents + "\\thesis.doc";
    // Going through c_str() ends the text at its first NUL, so a terminator read along with the
    // value can't get into the paths built from it.
    std::string programFiles = testutil::RegGet(HKEY_LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir").c_str();
    REQUIRE(!programFiles.empty());
    const std::string playerApp = "Software\\gitest_playerapp";
    const std::string otherEntry = std::string(kList) + "\\gitest other game";

    struct Row {
        const char* what;
        std::function<std::string()> record;      // made after the fixture is set up
        std::string reported;                      // the refused item the callback is told of
        std::function<bool()> untouched;
    };
    // The reported name can differ from the recorded one. A path through ".." is reported
    // resolved: system32\..\win.ini below the Windows folder comes back as its win.ini. A
    // backslash at the end of a folder is kept, and a value is reported as its key, a backslash
    // and its name. StatusOf lowers the case, so rows may give it mixed.
    std::vector<Row> rows = {
        {"the system's own file win.ini", [&] { return DeleteRecord(Stamp(20), WindowsFolder() + "\\win.ini"); },
         WindowsFolder() + "\\win.ini", [&] { return testutil::Exists(WindowsFolder() + "\\win.ini"); }},
        {"a drive root", [&] { return DeleteRecord(Stamp(20), "C:\\"); }, "c:\\",
         [&] { return testutil::Exists("C:\\windows"); }},
        {"the Windows folder itself", [&] { return DeleteRecord(Stamp(20), WindowsFolder()); }, WindowsFolder(),
         [&] { return testutil::IsFolder(WindowsFolder()); }},
        {"the Windows folder with a backslash at its end", [&] { return DeleteRecord(Stamp(20), WindowsFolder() + "\\"); },
         Lower(WindowsFolder() + "\\"), [&] { return testutil::IsFolder(WindowsFolder()); }},
        {"win.ini reached through \"..\"", [&] { return DeleteRecord(Stamp(20), SystemFolder() + "\\..\\win.ini"); },
         Lower(WindowsFolder() + "\\win.ini"), [&] { return testutil::Exists(WindowsFolder() + "\\win.ini"); }},
        {"the system folder itself", [&] { return DeleteRecord(Stamp(20), SystemFolder()); }, SystemFolder(),
         [&] { return testutil::IsFolder(SystemFolder()); }},
        {"the Program Files folder itself", [&] { return DeleteRecord(Stamp(20), programFiles); }, programFiles,
         [&] { return testutil::IsFolder(programFiles); }},
        {"the player's documents folder", [&] { return DeleteRecord(Stamp(20), documents); }, documents,
         [&] { return testutil::IsFolder(documents); }},
        {"a document of the player's", [&] { return DeleteRecord(Stamp(20), thesis); }, thesis,
         [&] { return testutil::ReadFile(thesis) == "my thesis"; }},
        {"a key of another program's", [&] { return KeyRecord(Stamp(20), "hkey_current_user\\" + playerApp); },
         "hkey_current_user\\" + Lower(playerApp), [&] { return KeyExists(HKEY_CURRENT_USER, playerApp); }},
        {"a system value",
         [&] { return ValueRecord(Stamp(20), std::string("hkey_local_machine\\") + kCurrentVersion, "ProgramFilesDir"); },
         Lower(std::string("hkey_local_machine\\") + kCurrentVersion + "\\ProgramFilesDir"),
         [&] { return !testutil::RegGet(HKEY_LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir").empty(); }},
        {"another game's entry in the list of installed programs",
         [&] { return KeyRecord(Stamp(20), "hkey_local_machine\\" + otherEntry); }, "hkey_local_machine\\" + Lower(otherEntry),
         [&] { return KeyExists(HKEY_LOCAL_MACHINE, otherEntry); }},
        {"the list of installed programs itself", [&] { return KeyRecord(Stamp(20), std::string("hkey_local_machine\\") + kList); },
         Lower(std::string("hkey_local_machine\\") + kList), [&] { return KeyExists(HKEY_LOCAL_MACHINE, kList); }},
    };
    for (const Row& row : rows) {
        std::string what = row.what;
        CAPTURE(what);
        // A new installation for each row, because the one before it has been removed.
        Game game("foreign");
        // The three targets are set up again for each row, so a row that changed one of them can't
        // spoil the result of the next.
        testutil::WriteFile(thesis, "my thesis");
        SetText(HKEY_CURRENT_USER, playerApp, "Colour", "blue");
        SetText(HKEY_LOCAL_MACHINE, otherEntry, "UninstallString", "\"c:\\other\\Uninstall.exe\" c:\\other\\other.log");
        // Without this, a target that was missing from the start would be indistinguishable from
        // one the remover deleted.
        REQUIRE(row.untouched());
        game.Write({row.record()});

        Removal r = Remove(game, [&] { return testutil::Exists(game.program) && testutil::Exists(game.log); });
        CHECK(r.detectionChangedNothing);
        // A refused record is well formed. Refusal and damage are counted apart, and this log must
        // show no damage.
        CHECK(r.damage.damagedLines == 0);
        // Refused in both passes, whatever the callback answers.
        CHECK(StatusOf(r.detection, row.reported) == UNDO_REFUSED);
        // The second pass reads the log afresh and has to refuse by itself; it gets nothing from
        // the first pass but the list.
        CHECK(StatusOf(r.undo, row.reported) == UNDO_REFUSED);
        CHECK(row.untouched());
        // The rest of the installation is removed as ever.
        CHECK(game.Gone());
    }
    // These lie outside the fixture's folder, so nothing else would clear them from the player's
    // documents and the registry.
    testutil::RemoveTree(thesis);
    RegDeleteKeyA(HKEY_CURRENT_USER, playerApp.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, otherEntry.c_str());
}

TEST_CASE("a log whose destination is a drive root owns nothing in the player's folders")
{
    // The log's folder lies straight below the root, so the folder that holds it is C:\ itself:
    // everything on the drive lies below that destination, the player's documents too.
    std::string documents = ShellFolder(CSIDL_PERSONAL);
    REQUIRE(!documents.empty());
    CreateDirectoryA(documents.c_str(), nullptr);
    std::string thesis = documents + "\\root thesis.doc";
    testutil::WriteFile(thesis, "my thesis");
    std::string folder = "C:\\gitest_rootgame";
    // This folder does not come from FreshDir, so leftovers of a run that was broken off are
    // cleared here.
    testutil::RemoveTree(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string log = folder + "\\Game.log";
    std::string file = folder + "\\game.dat";
    testutil::WriteFile(file, "data");
    // The thesis is the last line and thus the first to be undone. It lies below the destination
    // C:\, so a test of location alone would let it go.
    fixture::WriteLog(log, 2, {DeleteRecord(Stamp(1), folder), DeleteRecord(Stamp(2), log), DeleteRecord(Stamp(3), file),
                               DeleteRecord(Stamp(4), thesis)});

    Recorder detection, undo;
    char* list = nullptr;
    UninstallFromLog(log.c_str(), &list, fixture::Record, &detection);
    REQUIRE(list != nullptr);
    UninstallFromLog(list, nullptr, fixture::Record, &undo);
    free(list);
    CHECK(StatusOf(detection, thesis) == UNDO_REFUSED);
    CHECK(StatusOf(undo, thesis) == UNDO_REFUSED);
    CHECK(testutil::ReadFile(thesis) == "my thesis");
    // What the log made goes as ever.
    CHECK(!testutil::Exists(file));
    // The folder can go only after the file and the log in it, so this also shows that the log was
    // deleted.
    CHECK(!testutil::Exists(folder));
    testutil::RemoveTree(thesis);
}

TEST_CASE("an entry whose uninstall string was never written is removed only when its name carries the log's hash")
{
    // Setup creates its entry in the list of installed programs and then writes its values; one
    // stopped in between leaves a key that only its name ties to the log.
    for (unsigned offset : {0u, 3u, unsigned(LIST_ENTRY_CANDIDATES), 0x80000000u}) {
        // The hash plus 0 up to LIST_ENTRY_CANDIDATES - 1 counts as this log's name. The constant
        // itself is the first offset outside, and 0x80000000 lies half the number range away.
        bool ours = offset < LIST_ENTRY_CANDIDATES;
        CAPTURE(offset);
        Game game("halfentry");
        char normal[MAX_PATH];
        // The hash is taken over the normalised path, so the spelling of the log's path does not
        // matter. The log isn't written yet at this point; normalising a path does not need the
        // file.
        REQUIRE(NormalisePath(game.log.c_str(), normal));
        char name[64];
        // The name ends in eight hexadecimal digits. The sum is unsigned and wraps, so a hash of
        // ffffffff with offset 3 would give 00000002.
        snprintf(name, sizeof name, "gitest half %08x", ListEntryHash(normal) + offset);
        std::string half = std::string(kList) + "\\" + name;
        // Any value but UninstallString will do: the key exists and holds something, yet nothing
        // in it names a log.
        SetText(HKEY_LOCAL_MACHINE, half, "DisplayName", "Half written");
        game.Write({KeyRecord(Stamp(20), "HKEY_LOCAL_MACHINE\\" + half)});

        Removal r = Remove(game, [] { return true; });
        CHECK(KeyExists(HKEY_LOCAL_MACHINE, half) == !ours);
        CHECK((StatusOf(r.undo, "hkey_local_machine\\" + half) == UNDO_REFUSED) == !ours);
        // The game's own, complete entry goes in either case, so a refused half entry does not
        // hold up the rest.
        CHECK(game.Gone());
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, half.c_str());
    }
}

TEST_CASE("a record whose fields do not parse is not acted on and reaches no callback")
{
    Game game("unparsed");
    // The file lies inside the destination, where a well-formed record would be obeyed. If it
    // stays, that is because the record did not parse and not because its path was refused.
    std::string victim = game.dest + "\\system.ini";
    std::string escaped = fixture::Escape(Lower(victim));
    // Each row is a format that takes the escaped path. In the last one "%.0s" uses up the
    // argument but prints none of it, which leaves delete::"" as the record.
    const char* rows[][2] = {
        {"fifteen digits", "01bd00000000001:delete::\"%s\""},
        {"seventeen digits", "01bd0000000000001:delete::\"%s\""},
        {"a letter that is no hexadecimal digit", "01bd00000000000g:delete::\"%s\""},
        {"a blank before it", " 01bd000000000001:delete::\"%s\""},
        {"no time stamp at all", ":delete::\"%s\""},
        {"a dash among the digits", "01bd-00000000001:delete::\"%s\""},
        {"an argument cut short", "01bd000000000030:delete::\"%s"},
        {"text after the argument", "01bd000000000030:delete::\"%s\"x"},
        {"text before the argument", "01bd000000000030:delete::x\"%s\""},
        {"an empty argument", "01bd000000000030:delete::\"\"%.0s"},
    };
    for (const auto& row : rows) {
        CAPTURE(row[0]);
        testutil::WriteFile(victim, "[boot]");
        char record[1024];
        snprintf(record, sizeof record, row[1], escaped.c_str());
        Recorder r;
        // Asks for a real undo, so a record that slipped through the parser would delete the file
        // and be seen below.
        fixture::UndoOne(record, 1, &r);
        CHECK(r.calls.empty());
        CHECK(testutil::Exists(victim));
        // And in a log: the damage is counted, and the rest goes.
        game.Write({record});
        LogDamage damage = {};
        // The log is only examined here, not replayed, so the same installation serves the next
        // row.
        std::string list = fixture::MakeList({game.log});
        FindLogDamage(list.c_str(), &damage);
        CHECK(damage.damagedLines == 1);
        CHECK(damage.damagedLogs == 1);
        // The eight base records still count, so one bad line does not hide the good ones before
        // it.
        CHECK(damage.records == game.records.size());
    }
}

TEST_CASE("a log cut short or shifted by a byte is found damaged before anything is removed")
{
    // The values index names, so both lists must keep the same order.
    enum { WHOLE, TRUNCATED, SHIFTED, NUL_INSIDE };
    const char* names[] = {"whole", "cut to 60 percent", "one byte inserted in the middle", "a NUL in the middle"};
    for (int c = WHOLE; c <= NUL_INSIDE; ++c) {
        CAPTURE(names[c]);
        Game game("damaged");
        std::vector<std::string> more;
        // Twenty more records behind the eight base ones, so that the damage done further down
        // falls among the music and the base records stay readable.
        for (int i = 0; i < 20; ++i) {
            std::string file = game.dest + "\\music" + std::to_string(i) + ".ogg";
            testutil::WriteFile(file, "music");
            more.push_back(DeleteRecord(Stamp(40 + i), file));
        }
        game.Write(more);
        std::string bytes = testutil::ReadFile(game.log);
        // The signature is left whole in every case, so the file is still taken for a log and the
        // damage lies in its records.
        size_t body = bytes.size() - LOG_SIGNATURE_LENGTH;
        // A body of 1000 bytes keeps its first 600.
        if (c == TRUNCATED) bytes.resize(LOG_SIGNATURE_LENGTH + body * 6 / 10);
        // The key byte depends on the offset in the file, so after the inserted byte everything
        // sits one place further than where it was scrambled for and reads as garbage.
        if (c == SHIFTED) bytes.insert(LOG_SIGNATURE_LENGTH + body / 2, 1, 'x');
        if (c == NUL_INSIDE) {
            // Put a NUL where a record's bytes were, unscrambled: the reader stops there.
            size_t at = LOG_SIGNATURE_LENGTH + body / 2;
            bytes[at] = (char)LogKeyByte((unsigned)at);
        }
        testutil::WriteFile(game.log, bytes);

        Removal r = Remove(game, [&] { return testutil::Exists(game.program) && testutil::Exists(game.log); });
        CHECK(r.detectionChangedNothing);
        // The control case: 8 + 20 = 28 records, no damage, and a complete removal. The checks
        // after it apply to damaged logs.
        if (c == WHOLE) {
            CHECK(r.damage.damagedLines == 0);
            CHECK(r.damage.records == game.records.size() + more.size());
            CHECK(game.Gone());
            continue;
        }
        CHECK(r.damage.damagedLines > 0);
        CHECK(r.damage.damagedLogs == 1);
        CHECK(r.damage.records < game.records.size() + more.size());
        // Between 8 and 27 records are left to read: some of the music is lost, none of the base.
        CHECK(r.damage.records >= game.records.size());
        // What the readable part names goes, the uninstall program and the log last.
        CHECK(game.Gone() == false);   // the music the damaged part named keeps the destination
        CHECK(!testutil::Exists(game.log));
        CHECK(!testutil::Exists(game.program));
        std::vector<std::string> leaves = r.undo.Leaves();
        // The destination, the uninstall folder and the log are the first three lines of the file
        // and so the last three calls. The destination is still tried, although the music left in
        // it keeps it.
        REQUIRE(leaves.size() >= 3);
        size_t n = leaves.size();
        CHECK(leaves[n - 1] == "game");
        CHECK(leaves[n - 2] == "uninstall");
        CHECK(leaves[n - 3] == "game.log");
        testutil::RemoveTree(game.dest);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, game.entry.c_str());
    }
}
