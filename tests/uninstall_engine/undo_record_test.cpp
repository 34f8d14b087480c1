// Undo of single records: files and folders, shared counts, registry keys and values.
#include <doctest/doctest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "log_fixture.h"
#include "restart.h"
#include "test_util.h"
#include "uninstall_engine.h"

using fixture::DeleteRecord;
using fixture::KeyRecord;
using fixture::Lower;
using fixture::Recorder;
using fixture::SHARED_DLLS;
using fixture::Stamp;
using fixture::UndoOne;
using fixture::ValueRecord;

namespace {

// One stamp does for the tests of single records, as there is no other record to order them
// against.
const std::string T = Stamp(1);

DWORD CountOf(const std::string& path, bool* found)
{
    // The value's name is the path itself; found tells a missing value from a stored 0.
    return testutil::RegGetDword(HKEY_LOCAL_MACHINE, SHARED_DLLS, path, found);
}

bool KeyExists(HKEY root, const std::string& key)
{
    HKEY k;
    // Any failure to open counts as a missing key, not only its absence.
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

void MakeKey(HKEY root, const std::string& key)
{
    HKEY k;
    // An existing key is simply opened, so a key left by an earlier run does no harm. REQUIRE ends
    // the test if there is no key to work on.
    REQUIRE(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) == ERROR_SUCCESS);
    RegCloseKey(k);
}

void SetString(HKEY root, const std::string& key, const std::string& name)
{
    HKEY k;
    REQUIRE(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) == ERROR_SUCCESS);
    // The 2 bytes are the letter and its closing null; the tests look only at whether the value
    // exists, not at its text.
    RegSetValueExA(k, name.c_str(), 0, REG_SZ, (const BYTE*)"v", 2);
    RegCloseKey(k);
}

}  // namespace

TEST_CASE("a recorded file is deleted in the undo pass and only reported in the detection pass")
{
    std::string dir = testutil::FreshDir("undo_file");
    std::string file = dir + "\\Game Data.bin";
    testutil::WriteFile(file, "data");
    std::string record = DeleteRecord(T, file);

    Recorder detect;
    UndoOne(record, 0, &detect);
    REQUIRE(detect.calls.size() == 1);
    CHECK(detect.calls[0].status == UNDO_OK);
    // The file has no value under SharedDLLs, which is reported as a count of 0.
    CHECK(detect.calls[0].count == 0);
    CHECK(detect.calls[0].path == Lower(file));
    CHECK(testutil::Exists(file));

    Recorder undo;
    UndoOne(record, 1, &undo);
    REQUIRE(undo.calls.size() == 1);
    CHECK(undo.calls[0].status == UNDO_OK);
    CHECK(undo.calls[0].undo == 1);
    CHECK(undo.calls[0].existedAtCall);   // the callback comes before the change
    CHECK(!testutil::Exists(file));

    Recorder missing;
    // Undoing the same record again must be harmless: the callback still hears of it, as missing,
    // and nothing is scheduled.
    UndoOne(record, 1, &missing);
    REQUIRE(missing.calls.size() == 1);
    CHECK(missing.calls[0].status == UNDO_MISSING);
    CHECK(!fixture::DeletionScheduled(Lower(file)));
}

TEST_CASE("shared counts decide whether a file stays")
{
    std::string dir = testutil::FreshDir("undo_shared");
    std::string file = Lower(dir + "\\shared library.dll");
    testutil::WriteFile(file, "dll");
    std::string record = DeleteRecord(T, file);
    bool found = false;

    SUBCASE("a count of 3 is lowered to 2 and the file kept, without a write test")
    {
        testutil::RegSetDword(HKEY_LOCAL_MACHINE, SHARED_DLLS, file, 3);
        HANDLE holder = testutil::HoldOpen(file);   // in use: a write test would say so
        REQUIRE(holder != nullptr);
        Recorder r;
        UndoOne(record, 1, &r);
        testutil::ReleaseHeld(holder);
        REQUIRE(r.calls.size() == 1);
        CHECK(r.calls[0].count == 3);
        CHECK(r.calls[0].status == UNDO_OK);
        CHECK(CountOf(file, &found) == 2);
        CHECK(found);
        CHECK(testutil::Exists(file));
        CHECK(!fixture::DeletionScheduled(file));
    }

    SUBCASE("a count of 2 named twice in one pass: kept first, then value and file deleted")
    {
        testutil::RegSetDword(HKEY_LOCAL_MACHINE, SHARED_DLLS, file, 2);
        std::string a = dir + "\\a.log", b = dir + "\\b.log";
        fixture::WriteLog(a, 2, {DeleteRecord(Stamp(2), file)});
        fixture::WriteLog(b, 2, {DeleteRecord(Stamp(1), file)});
        struct Seen {
            Recorder r;
            DWORD countAtSecond = 0;
            bool fileAtSecond = false;
        } seen;
        auto callback = [](UndoInfo* info, int undo, void* context) {
            Seen* s = (Seen*)context;
            if (s->r.calls.size() == 1) {
                s->countAtSecond = testutil::RegGetDword(HKEY_LOCAL_MACHINE, SHARED_DLLS, info->path);
                s->fileAtSecond = testutil::Exists(info->path);
            }
            fixture::Record(info, undo, &s->r);
        };
        std::string list = fixture::MakeList({b, a});
        UninstallFromLog(list.c_str(), nullptr, callback, &seen);
        REQUIRE(seen.r.calls.size() == 2);
        CHECK(seen.r.calls[0].count == 2);
        CHECK(seen.r.calls[1].count == 1);
        CHECK(seen.countAtSecond == 0);   // lowered to 1: no value, "not shared"
        CHECK(seen.fileAtSecond);
        CountOf(file, &found);
        CHECK(!found);
        CHECK(!testutil::Exists(file));
    }

    SUBCASE("the detection pass lowers only its own count; the last reference is write-tested")
    {
        testutil::RegSetDword(HKEY_LOCAL_MACHINE, SHARED_DLLS, file, 2);
        HANDLE holder = testutil::HoldOpen(file);
        REQUIRE(holder != nullptr);
        Recorder r;
        SharedCount* table = nullptr;
        UndoOne(record, 0, &r, &table);
        UndoOne(DeleteRecord(Stamp(7), file), 0, &r, &table);
        FreeSharedCounts(table);
        testutil::ReleaseHeld(holder);
        REQUIRE(r.calls.size() == 2);
        CHECK(r.calls[0].count == 2);
        CHECK(r.calls[0].status == UNDO_OK);
        CHECK(r.calls[1].count == 1);
        CHECK(r.calls[1].status == UNDO_IN_USE);
        CHECK(CountOf(file, &found) == 2);
        CHECK(testutil::Exists(file));
    }

    SUBCASE("a count of 1 or 0 is no sharing: the file goes, and its value with it")
    {
        for (DWORD count : {1u, 0u}) {
            CAPTURE(count);
            testutil::WriteFile(file, "dll");
            testutil::RegSetDword(HKEY_LOCAL_MACHINE, SHARED_DLLS, file, count);
            Recorder detect;
            UndoOne(record, 0, &detect);
            CountOf(file, &found);
            CHECK(found);   // the detection pass changes nothing
            Recorder r;
            UndoOne(record, 1, &r);
            REQUIRE(r.calls.size() == 1);
            CHECK(r.calls[0].count == 0);
            CHECK(!testutil::Exists(file));
            CountOf(file, &found);
            CHECK(!found);
        }
    }

    SUBCASE("a count of 1 for a file that is kept because the player skipped it stays")
    {
        testutil::RegSetDword(HKEY_LOCAL_MACHINE, SHARED_DLLS, file, 1);
        Recorder r;
        r.skipAll = true;
        UndoOne(record, 1, &r);
        CHECK(testutil::Exists(file));
        CHECK(CountOf(file, &found) == 1);
    }

    SUBCASE("a count of 2 lowered to 1 is deleted, the file kept for its earlier owner")
    {
        testutil::RegSetDword(HKEY_LOCAL_MACHINE, SHARED_DLLS, file, 2);
        Recorder r;
        UndoOne(record, 1, &r);
        REQUIRE(r.calls.size() == 1);
        CHECK(r.calls[0].count == 2);
        CHECK(testutil::Exists(file));
        CountOf(file, &found);
        CHECK(!found);
    }

    SUBCASE("a counted file that is gone loses its value in the undo pass")
    {
        testutil::RegSetDword(HKEY_LOCAL_MACHINE, SHARED_DLLS, file, 3);
        DeleteFileA(file.c_str());
        Recorder r;
        UndoOne(record, 0, &r);
        CHECK(CountOf(file, &found) == 3);
        UndoOne(record, 1, &r);
        REQUIRE(r.calls.size() == 2);
        for (const fixture::Call& c : r.calls) {
            CHECK(c.status == UNDO_MISSING);
            CHECK(c.count == 3);
        }
        CountOf(file, &found);
        CHECK(!found);
    }
    testutil::RegDeleteValueIfAny(HKEY_LOCAL_MACHINE, SHARED_DLLS, file);
}

TEST_CASE("a pass finds a file's count whatever the letter case of its value and however many values the key holds")
{
    // A pass reads the names of the key's values once when they are fewer than its records,
    // and asks only for the paths among them; otherwise it asks for every path.
    const struct {
        const char* name;
        const char* value;   // the name of the file's value (below the folder)
        const char* file;    // the file as recorded
        unsigned extraValues;
    } cases[] = {
        {"fewer values than records, the value named in other letter case", "Shared Library.DLL", "shared library.dll", 0},
        {"more values than records", "Shared Library.DLL", "shared library.dll", 8},
        {"a name with a letter beyond ASCII is always asked", "BIBLIOTH\xc8QUE.DLL", "biblioth\xe8que.dll", 0},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        std::string dir = Lower(testutil::FreshDir("undo_shared_names"));
        std::string named = dir + "\\" + c.value;
        std::string file = dir + "\\" + c.file;
        testutil::WriteFile(file, "dll");
        std::string other = dir + "\\other.txt", third = dir + "\\third.txt";
        testutil::WriteFile(other, "o");
        testutil::WriteFile(third, "t");
        testutil::RegSetDword(HKEY_LOCAL_MACHINE, SHARED_DLLS, named, 3);
        std::vector<std::string> extra;
        for (unsigned i = 0; i < c.extraValues; ++i) {
            extra.push_back(dir + "\\extra" + std::to_string(i) + ".dll");
            testutil::RegSetDword(HKEY_LOCAL_MACHINE, SHARED_DLLS, extra.back(), 2);
        }
        std::string log = dir + "\\a.log";
        fixture::WriteLog(log, 2, {DeleteRecord(Stamp(1), other), DeleteRecord(Stamp(2), file),
                                   DeleteRecord(Stamp(3), third)});
        Recorder r;
        std::string list = fixture::MakeList({log});
        UninstallFromLog(list.c_str(), nullptr, fixture::Record, &r);
        REQUIRE(r.calls.size() == 3);
        CHECK(r.calls[0].count == 0);
        CHECK(r.calls[1].count == 3);
        CHECK(r.calls[2].count == 0);
        bool found = false;
        CHECK(CountOf(named, &found) == 2);
        CHECK(found);
        CHECK(testutil::Exists(file));
        CHECK(!testutil::Exists(other));
        CHECK(!testutil::Exists(third));
        testutil::RegDeleteValueIfAny(HKEY_LOCAL_MACHINE, SHARED_DLLS, named);
        for (const std::string& e : extra) testutil::RegDeleteValueIfAny(HKEY_LOCAL_MACHINE, SHARED_DLLS, e);
    }
}

TEST_CASE("a file in use is reported and, when let through, deleted at the next restart")
{
    std::string dir = testutil::FreshDir("undo_in_use");
    std::string folder = dir + "\\In Use Folder";
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string file = Lower(folder + "\\Held Library.dll");
    testutil::WriteFile(file, "dll");
    HANDLE holder = testutil::HoldOpen(file);
    REQUIRE(holder != nullptr);

    Recorder skip;
    // The callback then sets skip in the record's info, as a user would by choosing to leave the
    // file. The file is still reported as in use, but no deletion is scheduled.
    skip.skipAll = true;
    UndoOne(DeleteRecord(T, file), 1, &skip);
    REQUIRE(skip.calls.size() == 1);
    CHECK(skip.calls[0].status == UNDO_IN_USE);
    CHECK(!fixture::DeletionScheduled(file));

    Recorder r;
    // Without the skip the deletion is tried and fails on the open handle, so the file stays for
    // now and gets an entry for the restart.
    UndoOne(DeleteRecord(T, file), 1, &r);
    REQUIRE(r.calls.size() == 1);
    CHECK(r.calls[0].status == UNDO_IN_USE);
    CHECK(testutil::Exists(file));
    CHECK(fixture::DeletionScheduled(file));
    testutil::ReleaseHeld(holder);
}

TEST_CASE("a file on a CD-ROM drive cannot be removed and is never left for the restart")
{
    // The test needs a drive R: that the system reports as a CD-ROM but that takes a file; it
    // stops here on a machine without one.
    REQUIRE(GetDriveTypeA("R:\\") == DRIVE_CDROM);
    std::string file = "r:\\game.dat";
    testutil::WriteFile(file, "cd");
    REQUIRE(testutil::Exists(file));
    // Held open, the deletion fails even though the drive's backing folder is writable.
    HANDLE holder = testutil::HoldOpen(file);
    REQUIRE(holder != nullptr);
    Recorder r;
    UndoOne(DeleteRecord(T, file), 1, &r);
    REQUIRE(r.calls.size() == 1);
    // On another drive a held file is reported as UNDO_IN_USE; the kind of drive is what changes
    // the status here.
    CHECK(r.calls[0].status == UNDO_CANNOT_REMOVE);
    CHECK(testutil::Exists(file));
    CHECK(!fixture::DeletionScheduled(file));
    testutil::ReleaseHeld(holder);
}

TEST_CASE("folders are removed when empty; one with a user's file stays and is reported not removable")
{
    std::string dir = testutil::FreshDir("undo_folder");
    std::string empty = dir + "\\empty", used = dir + "\\used";
    CreateDirectoryA(empty.c_str(), nullptr);
    CreateDirectoryA(used.c_str(), nullptr);
    testutil::WriteFile(used + "\\saved game.sav", "mine");
    // Entries from earlier tests would otherwise still be in the list that DeletionScheduled
    // searches.
    testutil::ClearPendingMoves();

    Recorder detect;
    UndoOne(DeleteRecord(T, used), 0, &detect);
    REQUIRE(detect.calls.size() == 1);
    // The detection pass does not look at what the folder holds; only the undo pass finds that it
    // cannot be removed.
    CHECK(detect.calls[0].status == UNDO_OK);

    // Neither platform removes a folder that still holds a file, not even at the restart.
    Recorder undo;
    UndoOne(DeleteRecord(T, used), 1, &undo);
    UndoOne(DeleteRecord(T, empty), 1, &undo);
    REQUIRE(undo.calls.size() == 2);
    CHECK(undo.calls[0].status == UNDO_CANNOT_REMOVE);
    CHECK(undo.calls[1].status == UNDO_OK);
    CHECK(testutil::IsFolder(used));
    CHECK(!testutil::Exists(empty));
    CHECK(!fixture::DeletionScheduled(Lower(used)));
    std::string ini = Lower(testutil::ReadFile("C:\\windows\\wininit.ini"));
    // This looks for the folder's short path anywhere in the file, not only in a deletion line, so
    // an entry of another form would be noticed too.
    CHECK(ini.find(Lower(fixture::ShortPath(used))) == std::string::npos);
}

TEST_CASE("a folder whose contents all go at the restart goes with them on NT")
{
    // "name*" is deleted at the restart (held open, so that it cannot go now), "name~" the
    // same but scheduled by its short path; a name ending in "\\" is a folder.
    struct Case {
        const char* name;
        std::vector<std::string> entries;
        bool goesOnNt;
    } cases[] = {
        {"a file left for the restart", {"game.dll*"}, true},
        {"a file left for the restart by its short path", {"Long Game Library.dll~"}, true},
        {"a folder left for the restart with a file left for it", {"bin\\*", "bin\\game.dll*"}, true},
        {"a file left for the restart beside the player's file", {"game.dll*", "my save.sav"}, false},
        {"a folder left for the restart that holds the player's file", {"bin\\*", "bin\\my save.sav"}, false},
        {"a folder that is not left for the restart", {"bin\\", "bin\\game.dll*"}, false},
    };
    bool nt = testutil::ExpectedPlatform() == 2;
    for (const Case& c : cases) {
        std::string name = c.name;
        CAPTURE(name);
        std::string dir = testutil::FreshDir("undo_folder_restart");
        std::string folder = Lower(dir + "\\game");
        CreateDirectoryA(folder.c_str(), nullptr);
        testutil::ClearPendingMoves();
        // Each round starts with no entries of either kind, so the result depends on its own case
        // alone.
        testutil::RemoveTree("C:\\windows\\wininit.ini");
        std::vector<HANDLE> holders;
        // Copied, because the marker at the end is cut off below and the table is constant.
        for (std::string entry : c.entries) {
            bool byShortPath = entry.back() == '~';
            bool scheduled = byShortPath || entry.back() == '*';
            // The marker has to go before the last backslash is looked for: "bin\*" becomes
            // "bin\", which is then seen as a folder that is also scheduled. A folder must stand
            // before its files in the table, since each entry is created as it comes.
            if (scheduled) entry.pop_back();
            std::string path = folder + "\\" + entry;
            if (path.back() == '\\') {
                path.pop_back();
                CreateDirectoryA(path.c_str(), nullptr);
            } else {
                testutil::WriteFile(path, "x");
                // Only scheduled files are held; the player's file is left free, so it is the
                // missing restart entry that keeps the folder.
                if (scheduled) holders.push_back(testutil::HoldOpen(path));
            }
            if (scheduled) ScheduleReplace(nullptr, (byShortPath ? fixture::ShortPath(path) : path).c_str(), nullptr, nullptr, 1);
        }
        Recorder undo;
        UndoOne(DeleteRecord(T, folder), 1, &undo);
        REQUIRE(undo.calls.size() == 1);
        // On Windows 95 and 98 the table's answer does not count, and all six cases expect
        // UNDO_CANNOT_REMOVE.
        bool goes = nt && c.goesOnNt;
        // A folder that is left for the restart is reported with the same status as a file in use.
        CHECK(undo.calls[0].status == (goes ? UNDO_IN_USE : UNDO_CANNOT_REMOVE));
        // Windows 95 and 98 never leave a folder for the restart.
        if (nt) CHECK(fixture::DeletionScheduled(folder) == goes);
        // Released only after the checks, so the files cannot go earlier, and before the next
        // round renews the folder they lie in.
        for (HANDLE h : holders) testutil::ReleaseHeld(h);
    }
    // The last round's entries would otherwise be seen by later tests.
    testutil::ClearPendingMoves();
    testutil::RemoveTree("C:\\windows\\wininit.ini");
}

TEST_CASE("a read-only file is not forced: its deletion fails and is left for the restart")
{
    std::string dir = testutil::FreshDir("undo_readonly");
    std::string file = Lower(dir + "\\read only.txt");
    testutil::WriteFile(file, "ro");
    REQUIRE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
    Recorder r;
    UndoOne(DeleteRecord(T, file), 1, &r);
    REQUIRE(r.calls.size() == 1);
    // The callback comes before the deletion is tried, so it hears UNDO_OK although the deletion
    // then fails.
    CHECK(r.calls[0].status == UNDO_OK);
    // Wine, like Windows, refuses to delete a read-only file.
    CHECK(testutil::Exists(file));
    // The attribute is still set, so the engine did not clear it to get its way.
    CHECK((GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_READONLY) != 0);
    CHECK(fixture::DeletionScheduled(file));
}

TEST_CASE("IsEmptyFolder")
{
    std::string dir = testutil::FreshDir("empty_folder");
    std::string empty = dir + "\\empty", withFile = dir + "\\file", withFolder = dir + "\\folder";
    CreateDirectoryA(empty.c_str(), nullptr);
    CreateDirectoryA(withFile.c_str(), nullptr);
    CreateDirectoryA(withFolder.c_str(), nullptr);
    CreateDirectoryA((withFolder + "\\sub").c_str(), nullptr);
    testutil::WriteFile(withFile + "\\a.txt", "a");
    struct Case {
        std::string path;
        int expected;
    } cases[] = {
        {empty, 1},
        {empty + "\\", 1},
        {empty + "\\\\", 1},
        {withFile, 0},
        {withFolder, 0},
        {withFile + "\\a.txt", 0},
        {dir + "\\missing", 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.path);
        // A result of 1 means that the path is a folder, exists and holds nothing. Backslashes at
        // the end make no difference, a subfolder counts as content even when it is empty itself,
        // and a file or a missing path gives 0.
        CHECK(IsEmptyFolder(c.path.c_str()) == c.expected);
    }
    CHECK(IsEmptyFolder(nullptr) == 0);
}

TEST_CASE("registry records delete keys and values in the undo pass only")
{
    // Keys an installation writes: its entry in the list of installed programs.
    const std::string list = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    const std::string key = list + "\\gitest_undo_key";
    const std::string values = list + "\\gitest_undo_values";

    SUBCASE("regdeletekey")
    {
        MakeKey(HKEY_LOCAL_MACHINE, key);
        std::string record = KeyRecord(T, "HKEY_LOCAL_MACHINE\\" + key);
        Recorder detect;
        UndoOne(record, 0, &detect);
        REQUIRE(detect.calls.size() == 1);
        CHECK(!detect.calls[0].hasPath);
        CHECK(detect.calls[0].status == UNDO_OK);
        CHECK(detect.calls[0].count == 0);
        CHECK(KeyExists(HKEY_LOCAL_MACHINE, key));
        Recorder undo;
        UndoOne(record, 1, &undo);
        REQUIRE(undo.calls.size() == 1);
        CHECK(!undo.calls[0].hasPath);
        CHECK(!KeyExists(HKEY_LOCAL_MACHINE, key));
    }

    SUBCASE("a leading part of a root name selects the first name it begins")
    {
        MakeKey(HKEY_CURRENT_USER, key);
        MakeKey(HKEY_LOCAL_MACHINE, key);
        Recorder r;
        // HKEY_CURRENT_USER holds no list of installed programs: refused.
        UndoOne(KeyRecord(T, "hkey_current\\" + key), 1, &r);
        REQUIRE(r.calls.size() == 1);
        CHECK(r.calls[0].status == UNDO_REFUSED);
        CHECK(KeyExists(HKEY_CURRENT_USER, key));
        CHECK(KeyExists(HKEY_LOCAL_MACHINE, key));
        UndoOne(KeyRecord(T, "hkey_l\\" + key), 1, &r);
        CHECK(!KeyExists(HKEY_LOCAL_MACHINE, key));
        RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
    }

    SUBCASE("regdeletevalue")
    {
        SetString(HKEY_LOCAL_MACHINE, values, "Colour");
        SetString(HKEY_LOCAL_MACHINE, values, "Other");
        std::string record = ValueRecord(T, "hkey_local_machine\\" + values, "Colour");
        Recorder detect;
        UndoOne(record, 0, &detect);
        REQUIRE(detect.calls.size() == 1);
        CHECK(!detect.calls[0].hasPath);
        bool found = false;
        testutil::RegGet(HKEY_LOCAL_MACHINE, values, "Colour", &found);
        CHECK(found);
        Recorder undo;
        UndoOne(record, 1, &undo);
        CHECK(undo.calls.size() == 1);
        testutil::RegGet(HKEY_LOCAL_MACHINE, values, "Colour", &found);
        CHECK(!found);
        testutil::RegGet(HKEY_LOCAL_MACHINE, values, "Other", &found);
        CHECK(found);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, values.c_str());
    }
}

TEST_CASE("records that name nothing usable change nothing and reach no callback")
{
    std::string dir = testutil::FreshDir("undo_malformed");
    std::string file = dir + "\\kept.txt";
    testutil::WriteFile(file, "kept");
    const std::string key = "Software\\gitest_malformed";
    MakeKey(HKEY_LOCAL_MACHINE, key);
    // Something to lose for the record with an empty root part: an empty text is a leading part of
    // every root name, so a plain prefix test would accept it.
    MakeKey(HKEY_CLASSES_ROOT, "gitest_malformed");
    SetString(HKEY_CURRENT_USER, key, "Name");
    // Four backslashes in the source are two in the record, which stand for one in the path.
    // Several of these name the real file or one of the keys made above, so a record wrongly
    // accepted would do visible damage.
    const char* texts[] = {
        "regdeletekey::\"hkey_nowhere\\\\software\\\\gitest_malformed\"",
        "regdeletekey::\"hkey_local_machine\"",                            // no backslash
        "regdeletekey::\"\\\\gitest_malformed\"",                           // empty root part
        "regdeletekey::\"hkey_local_machine\\\\\"",                         // empty subkey
        "regdeletekey::hkey_local_machine\\\\software\\\\gitest_malformed", // no quotes
        "regdeletekey:",
        "regdeletevalue::\"hkey_current_user\\\\software\\\\gitest_malformed\"",     // no value field
        "regdeletevalue::\"hkey_current_user\\\\software\\\\gitest_missing\":\"name\"",
        "delete::c:\\\\gitest\\\\undo_malformed\\\\kept.txt",                // no quotes
        "delete::\"\"",
        "delete:",
        ":delete::\"c:\\\\gitest\\\\undo_malformed\\\\kept.txt\"",           // kind field empty
        "dependency::\"c:\\\\gitest\\\\undo_malformed\\\\kept.txt\"",
        "deletex::\"c:\\\\gitest\\\\undo_malformed\\\\kept.txt\"",
    };
    for (const char* t : texts) {
        // The stamp and a colon go in front, so the text that starts with a colon itself ends up
        // with nothing between the two colons where the kind belongs.
        std::string record = T + ":" + t;
        CAPTURE(record);
        Recorder r;
        UndoOne(record, 1, &r);
        CHECK(r.calls.empty());
    }
    Recorder r;
    UndoOne("no colon at all", 1, &r);
    // 310 characters, more than MAX_PATH holds, so the path cannot be normalised and the record is
    // passed over without a callback.
    std::string tooLong = "c:\\gitest\\" + std::string(300, 'x');
    UndoOne(DeleteRecord(T, tooLong), 1, &r);
    CHECK(r.calls.empty());
    CHECK(testutil::Exists(file));
    CHECK(KeyExists(HKEY_LOCAL_MACHINE, key));
    CHECK(KeyExists(HKEY_CLASSES_ROOT, "gitest_malformed"));
    bool found = false;
    testutil::RegGet(HKEY_CURRENT_USER, key, "Name", &found);
    CHECK(found);
}

TEST_CASE("a callback that skips every record leaves everything as it was")
{
    std::string dir = testutil::FreshDir("undo_skip");
    std::string plain = Lower(dir + "\\plain.txt"), shared = Lower(dir + "\\shared.dll");
    std::string lastRef = Lower(dir + "\\last.dll"), folder = Lower(dir + "\\folder");
    testutil::WriteFile(plain, "p");
    testutil::WriteFile(shared, "s");
    testutil::WriteFile(lastRef, "l");
    CreateDirectoryA(folder.c_str(), nullptr);
    testutil::RegSetDword(HKEY_LOCAL_MACHINE, SHARED_DLLS, shared, 3);
    // A count of 2 with two records in the log: carried out, the second would delete the file.
    testutil::RegSetDword(HKEY_LOCAL_MACHINE, SHARED_DLLS, lastRef, 2);
    const std::string key = "Software\\gitest_skip";
    MakeKey(HKEY_LOCAL_MACHINE, key);
    SetString(HKEY_CURRENT_USER, key, "Name");

    std::string log = dir + "\\skip.log";
    // The log covers files, a folder, shared files, itself, a key and a value, so each way of
    // undoing has to respect the skip.
    fixture::WriteLog(log, 2, {DeleteRecord(Stamp(1), folder), DeleteRecord(Stamp(2), plain),
                               DeleteRecord(Stamp(3), shared), DeleteRecord(Stamp(4), lastRef),
                               DeleteRecord(Stamp(5), lastRef), DeleteRecord(Stamp(6), log),
                               KeyRecord(Stamp(7), "hkey_local_machine\\" + key),
                               ValueRecord(Stamp(8), "hkey_current_user\\" + key, "Name")});
    Recorder r;
    // Only this setting protects the files, the empty folder and the keys; without it the pass
    // would remove them.
    r.skipAll = true;
    std::string list = fixture::MakeList({log});
    UninstallFromLog(list.c_str(), nullptr, fixture::Record, &r);
    CHECK(r.calls.size() == 8);
    // Skipped, a reference is not released: the second record of last.dll still sees 2.
    CHECK(r.calls[3].count == 2);
    CHECK(r.calls[4].count == 2);
    for (const std::string& p : {plain, shared, lastRef, folder, log}) CHECK_MESSAGE(testutil::Exists(p), p);
    bool found = false;
    CHECK(testutil::RegGetDword(HKEY_LOCAL_MACHINE, SHARED_DLLS, shared, &found) == 3);
    CHECK(testutil::RegGetDword(HKEY_LOCAL_MACHINE, SHARED_DLLS, lastRef, &found) == 2);
    CHECK(KeyExists(HKEY_LOCAL_MACHINE, key));
    testutil::RegGet(HKEY_CURRENT_USER, key, "Name", &found);
    CHECK(found);
    // A skipped file is not put off to the restart either.
    CHECK(!fixture::DeletionScheduled(plain));
}
