// Installing files, patterns and trees: where files land, which existing files are kept,
// replaced or left for the restart, and what is recorded.
#include <doctest/doctest.h>
#include <windows.h>
#include <stdint.h>
#include <stdlib.h>

#include "file_copiers.h"
#include "files_fixture.h"
#include "uninstall_engine.h"
#include "runtime/memory.h"

using files::Fixture;
using files::MakeTree;
using files::Names;
using logread::CountRecords;
using logread::RecordIndex;
using logread::RecordPaths;

namespace {

// GetShortPathNameA returns 0 when it fails, as for a path that does not exist, and the size it
// needs when the buffer is too small. Both cases give the path back unchanged, so callers get a
// usable string either way.
std::string ShortPath(const std::string& path)
{
    char buffer[MAX_PATH];
    DWORD n = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    return n && n < MAX_PATH ? buffer : path;
}

std::string WindowsFolder()
{
    char buffer[MAX_PATH];
    GetWindowsDirectoryA(buffer, MAX_PATH);
    return buffer;
}

// Both sides are lowered first, because Windows paths differ in case between what a test wrote and
// what the system or a log gives back.
bool Contains(const std::string& text, const std::string& part)
{
    return logread::Lower(text).find(logread::Lower(part)) != std::string::npos;
}

// Sets the last write time to noon UTC on 1 June of the year, so the year alone decides which of
// two files is newer. The file must exist and be writable: a test that also wants it read-only
// sets that attribute afterwards, and one that writes the contents does so before.
void SetWriteTime(const std::string& path, WORD year)
{
    SYSTEMTIME st = {};
    st.wYear = year;
    st.wMonth = 6;
    st.wDay = 1;
    st.wHour = 12;
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
}

}  // namespace

TEST_CASE("the data folder goes into the destination itself, every folder recorded before its contents")
{
    Fixture f("files_data");
    REQUIRE(f.session != nullptr);
    MakeTree(f.setup + "\\data", {{"readme.txt", "read me"},
                                  {"Sub\\a.txt", "aaa"},
                                  {"Sub\\Deeper\\b.txt", "bbbb"},
                                  {"Sub\\Deeper\\c.txt", "cc"},
                                  {"Empty\\", ""}});
    // With an empty destination the contents of data go straight into Game. The entry that ends in
    // a backslash makes MakeTree create a folder without a file, so the empty folder is covered
    // too.
    CHECK(f.Install("data", "", INSTALL_SUBFOLDERS) == INSTALL_OK);

    CHECK(Names(f.dest) == std::set<std::string>{"readme.txt", "Sub", "Empty"});
    CHECK(testutil::ReadFile(f.dest + "\\Sub\\Deeper\\b.txt") == "bbbb");
    CHECK(testutil::IsFolder(f.dest + "\\Empty"));

    std::vector<std::string> paths = RecordPaths(f.log);
    // The empty first item stands for the destination folder itself. It is counted like the
    // others, but the parent check below skips it, since the folder above it is not part of this
    // installation's expectations.
    const char* items[] = {"", "\\readme.txt", "\\Sub", "\\Empty", "\\Sub\\a.txt", "\\Sub\\Deeper",
                           "\\Sub\\Deeper\\b.txt", "\\Sub\\Deeper\\c.txt"};
    for (const char* item : items) {
        CAPTURE(item);
        std::string path = f.dest + item;
        CHECK(CountRecords(f.log, path) == 1);
        if (*item) {
            std::string parent = path.substr(0, path.rfind('\\'));
            // RecordIndex gives -1 for a path that has no record, which would pass here as an
            // earlier index. The count check closes that gap, because each parent is itself an
            // item of the list and must have exactly one record.
            CHECK(RecordIndex(paths, parent) < RecordIndex(paths, path));
        }
    }
    // The setup folder's own name appears nowhere below the destination.
    for (const std::string& p : paths) CHECK_FALSE(Contains(p, "\\data"));
}

TEST_CASE("a folder of many small files with large ones among them: every file whole, with its time, recorded once")
{
  // The same installation runs once bound to one processor and once with the processors the
  // process started with. On a machine with a single processor both rounds take the one-processor
  // way, which the check below allows for.
  for (bool one : {true, false}) {
    CAPTURE(one);
    files::Processors processors(one);
    CHECK(SeveralProcessors() == (processors.several ? 1 : 0));

    // Declared after processors and therefore destroyed before it, so the session is closed while
    // the processor setting of this round still holds.
    Fixture f("files_many");
    REQUIRE(f.session != nullptr);
    std::vector<files::Entry> entries;
    for (int n = 0; n < 70; ++n) {
        // No bytes, one whole chunk, one byte more than a chunk (copied on the copy thread), and
        // a few large files between the small ones.
        size_t size = n == 0 ? 0 : n == 1 ? 65536 : n == 2 ? 65537 : n % 23 == 5 ? 200000 + n : 100 + 131 * n;
        // The large files are n = 5, 28 and 51, with 200005, 200028 and 200051 bytes. The
        // remaining ones from n = 3 on run from 493 to 9139 bytes. No two sizes are equal, so
        // contents that landed under another file's name would be noticed.
        entries.push_back({"Many\\f" + std::to_string(n) + ".dat", testutil::Pattern(size, (unsigned)n + 1)});
    }
    MakeTree(f.setup + "\\data", entries);
    // The times are set after the contents are written, as writing would renew them. The years go
    // from 1990 for n = 0 to 2019 for n = 29 and start again at 1990 for n = 30, so a target that
    // merely got the current time fails the comparison.
    for (int n = 0; n < 70; ++n) SetWriteTime(f.setup + "\\data\\" + entries[n].path, (WORD)(1990 + n % 30));
    CHECK(f.Install("data", "", INSTALL_SUBFOLDERS) == INSTALL_OK);
    for (int n = 0; n < 70; ++n) {
        CAPTURE(entries[n].path);
        std::string source = f.setup + "\\data\\" + entries[n].path, target = f.dest + "\\" + entries[n].path;
        CHECK(testutil::ReadFile(target) == entries[n].contents);
        WIN32_FILE_ATTRIBUTE_DATA from = {}, to = {};
        GetFileAttributesExA(source.c_str(), GetFileExInfoStandard, &from);
        GetFileAttributesExA(target.c_str(), GetFileExInfoStandard, &to);
        CHECK(CompareFileTime(&from.ftLastWriteTime, &to.ftLastWriteTime) == 0);
        CHECK(CountRecords(f.log, target) == 1);
        // FileDoneFor is given the bare file name: substr(5) drops the five characters of the
        // folder part, so the first entry is looked up as f0.dat.
        CHECK(f.recorder.FileDoneFor(entries[n].path.substr(5)) == 1);
    }
    // The files are reported in the order they are recorded, each after its record.
    std::vector<std::string> paths = RecordPaths(f.log);
    // Starting at -1 makes the first comparison check for existence as well: a reported file
    // without a record has index -1, which is not greater. The strict comparison also rejects a
    // file reported twice.
    int lastRecord = -1;
    for (const logread::Report& r : f.recorder.reports) {
        if (!r.fileDone || r.target.empty()) continue;
        CAPTURE(r.target);
        int record = RecordIndex(paths, r.target);
        CHECK(record > lastRecord);
        lastRecord = record;
    }
  }
}

TEST_CASE("a single file is copied under the name the destination gives it")
{
    Fixture f("files_rename");
    REQUIRE(f.session != nullptr);
    testutil::WriteFile(f.setup + "\\uninst_e.dat", "uninstaller strings");
    CHECK(f.Install("uninst_e.dat", "uninstall\\strings.dat", 0) == INSTALL_OK);
    CHECK(Names(f.dest + "\\uninstall") == std::set<std::string>{"strings.dat"});
    CHECK(testutil::ReadFile(f.dest + "\\uninstall\\strings.dat") == "uninstaller strings");
    CHECK(CountRecords(f.log, f.dest + "\\uninstall\\strings.dat") == 1);
    // The folder in the destination did not exist before, so it is made on the way and gets a
    // record of its own beside that of the file.
    CHECK(CountRecords(f.log, f.dest + "\\uninstall") == 1);
}

TEST_CASE("target name patterns take the source's base and extension where they hold a star")
{
    Fixture f("files_names");
    REQUIRE(f.session != nullptr);
    MakeTree(f.setup + "\\names", {{"game.exe", "g"}, {"readme.txt", "r"}, {"noext", "n"}});
    // A lone star takes the base only, so game.exe becomes game. A star after the dot takes the
    // extension, and where the source has none the dot goes too: noext under copy.* becomes copy.
    // A fixed extension is added even then, which gives noext.bak.
    struct Case {
        const char* source;
        const char* pattern;
        std::set<std::string> names;
    } cases[] = {
        {"names\\*.*", "*", {"game", "readme", "noext"}},
        {"names\\*.*", "*.*", {"game.exe", "readme.txt", "noext"}},
        {"names\\*.*", "*.bak", {"game.bak", "readme.bak", "noext.bak"}},
        {"names\\*.txt", "*.*", {"readme.txt"}},
        {"names\\game.exe", "copy.*", {"copy.exe"}},
        {"names\\noext", "copy.*", {"copy"}},
        {"names\\readme.txt", "*.doc", {"readme.doc"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        CAPTURE(c.pattern);
        CAPTURE(c.source);
        // Each row installs into its own folder, out1 to out7, so the names found there are the
        // work of that row alone.
        std::string out = "out" + std::to_string(++n);
        CHECK(f.Install(c.source, (out + "\\" + c.pattern).c_str(), 0) == INSTALL_OK);
        CHECK(Names(f.dest + "\\" + out) == c.names);
    }
    // out3 belongs to the third row, the *.bak pattern: the target has a new name but must hold
    // the bytes of game.exe.
    CHECK(testutil::ReadFile(f.dest + "\\out3\\game.bak") == "g");
}

TEST_CASE("existing files: kept or overwritten by the shared flag and the version and time rules")
{
    Fixture f("files_rules");
    REQUIRE(f.session != nullptr);
    std::string v1 = testutil::ReadFile(files::VersionLibrary(1));
    std::string v2 = testutil::ReadFile(files::VersionLibrary(2));
    // Two empty strings would turn the version rows into comparisons of files without versions, so
    // the test stops here if either library could not be read.
    REQUIRE(v1.size() > 0);
    REQUIRE(v2.size() > 0);
    // Bytes after the image change no version, so a kept target can be told from the source.
    std::string v1Tail = v1 + "TAIL";

    // The first word describes the source and the second the target: NEW_OLD_TIME gives the source
    // 2001 and the target 1999. A row with 0 leaves the times as the writing made them.
    enum { NEW_OLD_TIME = 1, OLD_NEW_TIME = 2 };
    // A kept file is reported as skipped, yet the whole call returns 0, because keeping it is no
    // failure. In the shared rows the count rises whether or not the file is overwritten: 3
    // becomes 4. Without a count, a file that is already there ends at 2 and a new one at 1. Rows
    // without the shared flag expect neither a count nor a record, since their target existed
    // before.
    struct Case {
        const char* name;
        int flags;
        std::string source;
        std::string target;   // "" for no target
        int times;
        bool overwritten;
        int status;           // of the file's last report
        int result;
        int countBefore;      // -1 no value
        int countAfter;       // -1 no value
        bool recorded;
    } cases[] = {
        {"shared kept", INSTALL_SHARED, v2, v1Tail, 0, false, INSTALL_SKIPPED, 0, -1, 2, true},
        {"shared kept counted", INSTALL_SHARED, v2, v1Tail, 0, false, INSTALL_SKIPPED, 0, 3, 4, true},
        {"shared newer version", INSTALL_SHARED | INSTALL_CHECK_VERSION, v2, v1, 0, true, INSTALL_REPLACED,
         INSTALL_REPLACED, 3, 4, true},
        {"shared new", INSTALL_SHARED, v2, "", 0, true, INSTALL_OK, 0, -1, 1, true},
        {"equal versions", INSTALL_CHECK_VERSION, v1, v1Tail, 0, false, INSTALL_SKIPPED, 0, -1, -1, false},
        {"older version", INSTALL_CHECK_VERSION, v1, v2, 0, false, INSTALL_SKIPPED, 0, -1, -1, false},
        {"newer version", INSTALL_CHECK_VERSION, v2, v1, 0, true, INSTALL_REPLACED, INSTALL_REPLACED, -1, -1, false},
        {"no versions", INSTALL_CHECK_VERSION, "new text", "old text", 0, true, INSTALL_REPLACED, INSTALL_REPLACED,
         -1, -1, false},
        {"no versions shared", INSTALL_CHECK_VERSION | INSTALL_SHARED, "new text", "old text", 0, false,
         INSTALL_SKIPPED, 0, -1, 2, true},
        {"newer time", INSTALL_CHECK_TIME, "new text", "old text", NEW_OLD_TIME, true, INSTALL_REPLACED,
         INSTALL_REPLACED, -1, -1, false},
        {"older time", INSTALL_CHECK_TIME, "new text", "old text", OLD_NEW_TIME, false, INSTALL_SKIPPED, 0, -1, -1,
         false},
        {"plain overwrite", 0, "new text", "old text", 0, true, INSTALL_REPLACED, INSTALL_REPLACED, -1, -1, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        CAPTURE(c.name);
        std::string row = "row" + std::to_string(++n);
        std::string source = f.setup + "\\" + row + "\\item.dll";
        // The target differs from the source in the case of its first letter, so the name check
        // below shows that the spelling of the destination is the one that stays.
        std::string target = f.dest + "\\" + row + "\\Item.dll";
        MakeTree(f.setup, {{row + "\\item.dll", c.source}});
        if (!c.target.empty()) MakeTree(f.dest, {{row + "\\Item.dll", c.target}});
        if (c.times) {
            SetWriteTime(source, c.times == NEW_OLD_TIME ? 2001 : 1999);
            SetWriteTime(target, c.times == NEW_OLD_TIME ? 1999 : 2001);
        }
        // The count lives in the registry and not in the test folder, so one left by an earlier
        // run would survive a fresh folder. It is cleared first, and a row with -1 then really
        // starts without a value.
        logread::ClearSharedCount(target);
        if (c.countBefore >= 0) logread::SetSharedCount(target, (DWORD)c.countBefore);

        CHECK(f.Install((row + "\\item.dll").c_str(), (row + "\\Item.dll").c_str(), c.flags) == c.result);
        CHECK(testutil::ReadFile(target) == (c.overwritten ? c.source : c.target));
        // Exactly one name may be there: this also fails when a temporary copy is left beside the
        // target.
        CHECK(Names(f.dest + "\\" + row) == std::set<std::string>{"Item.dll"});
        CHECK(f.FileDoneReport(target).status == c.status);
        bool found = false;
        DWORD count = logread::SharedCount(target, &found);
        CHECK(found == (c.countAfter >= 0));
        if (c.countAfter >= 0) CHECK(count == (DWORD)c.countAfter);
        CHECK(CountRecords(f.log, target) == (c.recorded ? 1 : 0));
    }
}

TEST_CASE("a target held open by another program")
{
    Fixture f("files_in_use");
    REQUIRE(f.session != nullptr);
    // The list of pending moves and wininit.ini belong to the whole machine. Both are emptied
    // before the rows, so that entries found later come from this test, and again at the end, so
    // that no later restart acts on them.
    testutil::ClearPendingMoves();
    std::string wininit = WindowsFolder() + "\\wininit.ini";
    testutil::RemoveTree(wininit);
    struct Case {
        const char* name;
        bool shortForm;
    } cases[] = {{"game.dat", true}, {"Long Game Data.dat", false}};
    for (const Case& c : cases) {
        CAPTURE(c.name);
        std::string source = f.setup + "\\held\\" + c.name;
        std::string target = f.dest + "\\held\\" + c.name;
        MakeTree(f.setup, {{std::string("held\\") + c.name, "new version"}});
        MakeTree(f.dest, {{std::string("held\\") + c.name, "old version"}});
        // The holder must be in place before the installation starts, since it is what makes the
        // direct replacement fail. It is let go before the target is read back.
        HANDLE holder = testutil::HoldOpen(target);
        REQUIRE(holder != nullptr);
        // The session is shared by both rows, so the reports of the first one are dropped and the
        // count of finished files below concerns the current name only.
        f.recorder.reports.clear();
        int result = f.Install((std::string("held\\") + c.name).c_str(), (std::string("held\\") + c.name).c_str(), 0);
        testutil::ReleaseHeld(holder);
        CHECK(testutil::ReadFile(target) == "old version");
        CHECK(f.recorder.FileDoneFor(c.name) == 1);
        // The target was there before the installation and is not shared, so it gets no record,
        // even when a replacement is scheduled.
        CHECK(CountRecords(f.log, target) == 0);

        // These are the Windows platform numbers that the harness compares with dwPlatformId: 2 is
        // the NT family, 1 is Windows 95 and 98.
        if (testutil::ExpectedPlatform() == 2) {
            // NT: the new file is moved onto the old one at the restart, in one operation:
            // the old file is never left for deletion on its own.
            CHECK(result == INSTALL_RESTART);
            std::vector<std::string> moves = testutil::PendingMoves();
            std::string nt = "\\??\\" + target;
            bool deletion = false, replacement = false;
            // The list holds pairs of a source and a destination. An empty destination means that
            // the source is deleted at the restart, and an exclamation mark before the destination
            // allows an existing file to be replaced. The bound i + 1 keeps the loop out of an
            // empty list and off an entry without a partner.
            for (size_t i = 0; i + 1 < moves.size(); i += 2) {
                if (logread::Lower(moves[i]) == logread::Lower(nt) && moves[i + 1].empty()) deletion = true;
                if (logread::Lower(moves[i + 1]) == logread::Lower("!" + nt)) {
                    replacement = true;
                    CHECK(testutil::ReadFile(moves[i].substr(4)) == "new version");
                }
            }
            CHECK_FALSE(deletion);
            CHECK(replacement);
        } else if (c.shortForm) {
            // 9x: a file in use whose name is already short is replaced through wininit.ini,
            // by one entry that moves the new file onto it.
            CHECK(result == INSTALL_RESTART);
            std::string ini = testutil::ReadFile(wininit);
            // An entry in wininit.ini has the form target=source, and NUL as the target deletes
            // the source. Looking for the line break before the short path makes sure that it
            // stands on the left side, as the file to be replaced.
            std::string shortTarget = ShortPath(target);
            CHECK_FALSE(Contains(ini, "NUL=" + shortTarget));
            CHECK(Contains(ini, "\r\n" + shortTarget + "="));
        } else {
            // 9x: a long name cannot be renamed at start-up, so the file cannot be replaced.
            CHECK(result == INSTALL_CANNOT_WRITE);
            CHECK_FALSE(Contains(testutil::ReadFile(wininit), ShortPath(target)));
            CHECK(f.FileDoneReport(target).status == INSTALL_CANNOT_WRITE);
        }
    }
    testutil::ClearPendingMoves();
    testutil::RemoveTree(wininit);
}

TEST_CASE("a file in use whose new version cannot be made keeps its place, and nothing is left for the restart")
{
    std::string wininit = WindowsFolder() + "\\wininit.ini";
    // The locked wininit.ini matters only on Windows 95 and 98, where replacements wait in that
    // file. The row that needs it is therefore skipped on other platforms.
    enum { ANY, ONLY_9X };
    struct Case {
        const char* name;
        bool holdSource;
        bool holdRestartFile;
        bool cancel;
        int platforms;
        int result;
    } cases[] = {
        {"the source cannot be read", true, false, false, ANY, INSTALL_CANNOT_WRITE},
        {"the copy is cancelled", false, false, true, ANY, INSTALL_CANCELLED},
        {"the restart file stays locked", false, true, false, ONLY_9X, INSTALL_CANNOT_WRITE},
    };
    for (const Case& c : cases) {
        if (c.platforms == ONLY_9X && testutil::ExpectedPlatform() != 1) continue;
        std::string name = c.name;
        CAPTURE(name);
        Fixture f("files_in_use_unplaced");
        REQUIRE(f.session != nullptr);
        testutil::ClearPendingMoves();
        testutil::RemoveTree(wininit);
        // A short name, which Windows 95 and 98 can give back at the restart.
        MakeTree(f.setup, {{"game.dat", std::string(1 << 20, 'n')}});
        MakeTree(f.dest, {{"game.dat", "old version"}});
        std::string target = f.dest + "\\game.dat";
        // The file starts with known contents, and the check after the installation wants exactly
        // the same text. An added entry shows, and so does a file that was rewritten or removed.
        testutil::WriteFile(wininit, "[Rename]");
        HANDLE holder = testutil::HoldOpen(target);
        HANDLE sourceHolder = c.holdSource ? testutil::HoldOpen(f.setup + "\\game.dat") : nullptr;
        // A held file refuses writers, so the new version can be copied but its entry for the
        // restart cannot be written. The finished copy then has to be taken away again.
        HANDLE restartHolder = c.holdRestartFile ? testutil::HoldOpen(wininit) : nullptr;
        REQUIRE(holder != nullptr);
        if (c.cancel) f.recorder.cancelOnSource = "game.dat";
        int result = f.Install("game.dat", "game.dat", 0);
        if (restartHolder) testutil::ReleaseHeld(restartHolder);
        if (sourceHolder) testutil::ReleaseHeld(sourceHolder);
        testutil::ReleaseHeld(holder);

        CHECK(result == c.result);
        CHECK(testutil::ReadFile(target) == "old version");
        // Only the old file may remain: a new version that was copied beside it, wholly or in
        // part, must be gone, as nothing would ever move it into place.
        CHECK(Names(f.dest) == std::set<std::string>{"game.dat"});
        CHECK(testutil::PendingMoves().empty());
        CHECK(testutil::ReadFile(wininit) == "[Rename]");
        // Nothing was scheduled, so no report counts bytes as pending.
        for (const logread::Report& r : f.recorder.reports) CHECK(r.pendingBytes == 0);
        CHECK(f.recorder.FileDoneFor("game.dat") == 1);
        // A cancelled or failed operation still ends properly: the file is reported done once and
        // the step completed once, so a caller waiting for the end of the step gets it.
        CHECK(f.recorder.StepCompletes() == 1);
    }
    testutil::ClearPendingMoves();
    testutil::RemoveTree(wininit);
}

TEST_CASE("an existing file is replaced only by a complete copy: a cancel or a failure leaves it as it was")
{
    // The last row has to get past the time rule to reach the copy at all: the source is from 2001
    // and the target from 1999, so it counts as newer and the replacement starts before it is
    // cancelled. Its count of 2 must read 2 again after the rollback.
    struct Case {
        const char* name;
        int flags;
        bool holdSource;
        bool cancel;
        bool readOnly;
        int countBefore;   // -1: no SharedDLLs value
        int result;
    } cases[] = {
        {"cancelled", 0, false, true, false, -1, INSTALL_CANCELLED},
        {"the source cannot be read", 0, true, false, true, -1, INSTALL_CANNOT_WRITE},
        {"shared with another product, newer, cancelled", INSTALL_SHARED | INSTALL_CHECK_TIME, false, true, false, 2,
         INSTALL_CANCELLED},
    };
    int n = 0;
    const std::string original = "the other product's engine";
    for (const Case& c : cases) {
        std::string name = c.name;
        CAPTURE(name);
        Fixture f("files_replace_" + std::to_string(++n));
        REQUIRE(f.session != nullptr);
        MakeTree(f.setup, {{"lib\\engine.dll", std::string(1 << 20, 'n')}});
        MakeTree(f.dest, {{"lib\\engine.dll", original}});
        std::string source = f.setup + "\\lib\\engine.dll";
        std::string target = f.dest + "\\lib\\engine.dll";
        // The times come before the attribute, because SetWriteTime opens the file for writing,
        // which Windows refuses for a read-only file.
        SetWriteTime(source, 2001);
        SetWriteTime(target, 1999);
        if (c.readOnly) SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
        logread::ClearSharedCount(target);
        if (c.countBefore >= 0) logread::SetSharedCount(target, (DWORD)c.countBefore);
        HANDLE sourceHolder = c.holdSource ? testutil::HoldOpen(source) : nullptr;
        if (c.cancel) f.recorder.cancelOnSource = "engine.dll";

        int result = f.Install("lib\\engine.dll", "lib\\engine.dll", c.flags);
        if (sourceHolder) testutil::ReleaseHeld(sourceHolder);
        CHECK(result == c.result);
        std::string after = testutil::ReadFile(target);
        CHECK_MESSAGE(after == original, after.size() << " bytes");
        // The comparison works in both directions: a read-only target must not lose the attribute
        // in a replacement that failed, and an ordinary one must not gain it.
        CHECK(((GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_READONLY) != 0) == c.readOnly);
        // No temporary copy is left beside it.
        CHECK(Names(f.dest + "\\lib") == std::set<std::string>{"engine.dll"});
        // The reports name the file being replaced, and its last report comes as for any copy.
        CHECK(f.FileDoneReport(target).status != -1);
        // The report that completes the step is left out, as it speaks for the whole operation.
        // The others must give the final path, so the name of a temporary copy must not appear in
        // them.
        for (const logread::Report& r : f.recorder.reports)
            if (!r.stepComplete) CHECK(logread::Lower(r.target) == logread::Lower(target));

        // The rollback gives back what the installation took and leaves the file alone.
        CloseInstallLog(f.session);
        // The fixture's destructor closes f.session too. Setting it to null keeps it from closing
        // the same session a second time.
        f.session = nullptr;
        char* list = nullptr;
        // The rollback takes two calls: the first reads the log and hands back a block through
        // list, and the second is given that block as its first argument. The block belongs to the
        // caller, who releases it with FreeBlock after the second call.
        UninstallFromLog(f.log.c_str(), &list, nullptr, nullptr);
        REQUIRE(list != nullptr);
        UninstallFromLog(list, nullptr, nullptr, nullptr);
        FreeBlock(list);
        after = testutil::ReadFile(target);
        CHECK_MESSAGE(after == original, after.size() << " bytes");
        bool found = false;
        DWORD count = logread::SharedCount(target, &found);
        CHECK(found == (c.countBefore >= 0));
        if (c.countBefore >= 0) CHECK(count == (DWORD)c.countBefore);
        // The attribute and the count would outlast the row: a read-only file cannot simply be
        // deleted, and the registry value is not part of the test folder.
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        logread::ClearSharedCount(target);
    }
}

TEST_CASE("a copy that fails is a failure, and what it left is recorded")
{
    Fixture f("files_copy_fails");
    REQUIRE(f.session != nullptr);
    MakeTree(f.setup, {{"locked.txt", "cannot be read now"}, {"free.txt", "free"}});
    HANDLE holder = testutil::HoldOpen(f.setup + "\\locked.txt");
    REQUIRE(holder != nullptr);
    int result = f.Install("*.txt", "", 0);
    testutil::ReleaseHeld(holder);
    // A source that cannot be read is a missing source: the target is never made, but its
    // record (made before the copy) is there for the rollback.
    CHECK(result == INSTALL_CANNOT_WRITE);
    // One failed item does not stop the pattern: the other match is still copied, and the failure
    // shows in the result of the call.
    CHECK(testutil::ReadFile(f.dest + "\\free.txt") == "free");
    CHECK_FALSE(testutil::Exists(f.dest + "\\locked.txt"));
    CHECK(CountRecords(f.log, f.dest + "\\locked.txt") == 1);
    CHECK(f.recorder.FileDoneFor("locked.txt") == 1);
    // The report of the file is more exact than the result of the call: the item says that its
    // source is missing, while the operation as a whole says that it could not write.
    CHECK(f.FileDoneReport(f.dest + "\\locked.txt").status == INSTALL_NO_SOURCE);
    // 18 and 4 are the lengths of the two contents. The file that was not copied is counted in
    // full, so the progress still arrives at the total.
    CHECK(f.recorder.StepBytes() == logread::Space(18, f.dest) + logread::Space(4, f.dest));
}

TEST_CASE("a folder where a file is to go is kept with everything in it, in both kinds of run")
{
    // With 0 the session makes no changes and with 1 it installs. Both have to refuse the folder
    // with the same status and count the same bytes, so that a counting run predicts the real one;
    // only other.txt tells them apart.
    for (int real : {0, 1}) {
        CAPTURE(real);
        Fixture f(real ? "files_folder_in_way" : "files_folder_in_way_count", real);
        REQUIRE(f.session != nullptr);
        MakeTree(f.setup, {{"saves", "a file of the new version"}, {"other.txt", "other"}});
        MakeTree(f.dest, {{"saves\\slot1.sav", "the player's game"}});
        CHECK(f.Install("*.*", "", 0) == INSTALL_IN_THE_WAY);
        CHECK(f.FileDoneReport(f.dest + "\\saves").status == INSTALL_IN_THE_WAY);
        CHECK(testutil::ReadFile(f.dest + "\\saves\\slot1.sav") == "the player's game");
        CHECK(testutil::IsFolder(f.dest + "\\saves"));
        // Without a record the uninstaller has no entry for this folder, which holds the player's
        // files and not the installation's.
        CHECK(CountRecords(f.log, f.dest + "\\saves") == 0);
        CHECK(testutil::Exists(f.dest + "\\other.txt") == (real == 1));
        // The refused item still counts as done, so the progress reaches its end.
        CHECK(f.recorder.StepBytes() == logread::Space(25, f.dest) + logread::Space(5, f.dest));
    }
}

TEST_CASE("a read-only target is deleted and replaced")
{
    Fixture f("files_read_only");
    REQUIRE(f.session != nullptr);
    MakeTree(f.setup, {{"ro.txt", "new"}});
    MakeTree(f.dest, {{"ro.txt", "old"}});
    std::string target = f.dest + "\\ro.txt";
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
    // Windows refuses to open a read-only file for writing, so a plain overwrite would fail here.
    // The result has to be the same as for an ordinary existing file, and the new file must not
    // inherit the attribute.
    CHECK(f.Install("ro.txt", "ro.txt", 0) == INSTALL_REPLACED);
    CHECK(testutil::ReadFile(target) == "new");
    CHECK((GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_READONLY) == 0);
    CHECK(f.FileDoneReport(target).status == INSTALL_REPLACED);
}

TEST_CASE("what is refused before anything is done, and a pattern that matches nothing")
{
    Fixture f("files_refused");
    REQUIRE(f.session != nullptr);
    MakeTree(f.setup, {{"one.txt", "1"}});

    CHECK(InstallFiles(nullptr, "one.txt", "x", 0) == INSTALL_NO_SESSION);
    // A missing session or destination is refused without a report. A missing source is different:
    // it gets the one report that completes the step, with no bytes, so the caller's progress
    // display is told about the end.
    CHECK(f.Install("one.txt", nullptr, 0) == INSTALL_NOT_FOUND);
    CHECK(f.recorder.reports.empty());

    CHECK(f.Install("missing.txt", "x\\missing.txt", 0) == INSTALL_NO_SOURCE);
    REQUIRE(f.recorder.reports.size() == 1);
    CHECK(f.recorder.reports[0].stepComplete == 1);
    CHECK(f.recorder.reports[0].stepBytes == 0);
    CHECK_FALSE(testutil::Exists(f.dest));

    f.recorder.reports.clear();
    // A name without wildcards that is not there is an error, as above, but a pattern may match
    // nothing and still succeed.
    CHECK(f.Install("*.xyz", "empty", 0) == INSTALL_OK);
    CHECK(f.recorder.StepCompletes() == 1);
    CHECK(f.recorder.StepBytes() == 0);
    // The target folder is made; nothing goes into it.
    CHECK(testutil::CountEntries(f.dest) == 1);
    CHECK(testutil::CountEntries(f.dest + "\\empty") == 0);
}

TEST_CASE("an item the caller made itself is recorded with its flags")
{
    Fixture f("files_no_source");
    REQUIRE(f.session != nullptr);
    std::string made = f.dest + "\\Links\\Game.lnk";
    MakeTree(f.dest, {{"Links\\Game.lnk", "link"}});
    logread::ClearSharedCount(made);
    // A null source and an empty one mean the same: the item exists already and is only to be
    // recorded. The cast gives both elements of the list one type, which the loop needs. Both
    // rounds use the same session and path, so the second one must add neither a record nor a
    // count.
    for (const char* source : {(const char*)nullptr, ""}) {
        f.recorder.reports.clear();
        CHECK(f.Install(source, "Links\\Game.lnk", INSTALL_SHARED) == INSTALL_OK);
        REQUIRE(f.recorder.reports.size() == 2);
        CHECK(f.recorder.reports[0].fileDone == 1);
        CHECK(f.recorder.reports[0].source.empty());
        CHECK(logread::Lower(f.recorder.reports[0].target) == logread::Lower(made));
        CHECK(f.recorder.reports[1].stepComplete == 1);
        CHECK(f.recorder.reports[1].stepBytes == 0);
    }
    // Recorded once, counted once, though it existed.
    CHECK(CountRecords(f.log, made) == 1);
    bool found = false;
    // A copied shared file that finds an existing target without a count ends at 2. Here the
    // existing item is the caller's own work, so it counts once.
    CHECK(logread::SharedCount(made, &found) == 1);
}

TEST_CASE("a file of the player's where a folder goes is kept, in a chain and in a tree, and the item fails")
{
    Fixture f("files_chain");
    REQUIRE(f.session != nullptr);
    MakeTree(f.dir, {{"chain\\blocker", "a file where a folder goes"}});
    CopyContext context;
    InitCopyContext(&context, f.session);
    // The trailing backslash makes inner a folder of the chain as well. The file blocker stands in
    // the middle of the path, so the chain can be followed up to it but not beyond.
    std::string path = f.dir + "\\chain\\blocker\\inner\\";
    CHECK(CreateFolderPath(&context, path.c_str(), 0, 0) == INSTALL_IN_THE_WAY);
    CHECK(testutil::ReadFile(f.dir + "\\chain\\blocker") == "a file where a folder goes");
    // Bytes counted as deleted would mean that something was removed to make way for the folder.
    CHECK(context.deletedBytes == 0);
    // Nothing below the file is recorded: nothing there could be made.
    std::vector<std::string> paths = RecordPaths(f.log);
    CHECK(RecordIndex(paths, f.dir + "\\chain\\blocker") == -1);
    CHECK(RecordIndex(paths, f.dir + "\\chain\\blocker\\inner") == -1);
    // One report, without bytes, naming the file.
    REQUIRE(f.recorder.reports.size() == 1);
    CHECK(f.recorder.reports[0].fileDone == 1);
    CHECK(f.recorder.reports[0].status == INSTALL_IN_THE_WAY);
    CHECK(logread::Lower(f.recorder.reports[0].target) == logread::Lower(f.dir + "\\chain\\blocker"));
    CHECK(f.recorder.reports[0].stepBytes == 0);

    // A folder entry of a tree: the same.
    MakeTree(f.setup, {{"tree\\music\\theme.ogg", "theme"}, {"tree\\readme.txt", "read me"}});
    MakeTree(f.dest, {{"music", "the player's notes"}});
    CHECK(f.Install("tree", "", INSTALL_SUBFOLDERS) == INSTALL_IN_THE_WAY);
    CHECK(testutil::ReadFile(f.dest + "\\music") == "the player's notes");
    // The reports of the first half are still in the recorder. FileDoneReport picks by target
    // path, so they do not disturb this check.
    CHECK(f.FileDoneReport(f.dest + "\\music").status == INSTALL_IN_THE_WAY);
    CHECK(CountRecords(f.log, f.dest + "\\music") == 0);
}

TEST_CASE("a failure in a subfolder shows in the result of the whole tree")
{
    Fixture f("files_sub_failure");
    REQUIRE(f.session != nullptr);
    MakeTree(f.setup, {{"tree\\top.txt", "top"}, {"tree\\sub\\x.txt", "x"}, {"tree\\sub\\y.txt", "y"}});
    // Where sub\x.txt goes stands a folder with a file in use that cannot be removed now.
    // The pattern matches no folder, so only the copy inside sub meets it.
    MakeTree(f.dest, {{"sub\\x.txt\\in.dat", "busy"}});
    HANDLE holder = testutil::HoldOpen(f.dest + "\\sub\\x.txt\\in.dat");
    REQUIRE(holder != nullptr);
    // The files sorted into sub go through the same pattern one level down. There x.txt is
    // refused, but y.txt beside it and top.txt above it must still arrive, and the refusal has to
    // travel up into the result of the outer call.
    int result = f.Install("tree\\*.txt", "", INSTALL_SUBFOLDERS);
    testutil::ReleaseHeld(holder);
    testutil::ClearPendingMoves();
    CHECK(result == INSTALL_IN_THE_WAY);
    CHECK(testutil::ReadFile(f.dest + "\\top.txt") == "top");
    CHECK(testutil::ReadFile(f.dest + "\\sub\\y.txt") == "y");
    CHECK(testutil::IsFolder(f.dest + "\\sub\\x.txt"));
    CHECK(f.FileDoneReport(f.dest + "\\sub\\x.txt").status == INSTALL_IN_THE_WAY);
}

TEST_CASE("CombineStatus keeps the more important status")
{
    // The order of importance is not the order of the numbers: 2 wins over 9, 9 over 0, 0 over 13,
    // and 13 over 3. Five of the pairs stand in both orders, because the result must not depend on
    // which item of an operation came first.
    struct Case {
        int a, b, combined;
    } cases[] = {
        {6, 7, 7}, {7, 6, 7}, {0, 13, 0}, {13, 0, 0}, {13, 3, 13}, {10, 0, 10}, {0, 10, 10},
        {9, 2, 2},  {2, 9, 2}, {0, 9, 9},  {9, 0, 9},  {14, 6, 6},  {10, 7, 10}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.a);
        CAPTURE(c.b);
        CHECK(CombineStatus(c.a, c.b) == c.combined);
    }
}

namespace {

// Moves the source tree aside at the report of the file top.txt done, as a medium taken out
// of its drive goes away in the middle of the copy.
struct MoveAside {
    // MoveAside takes the place of the recorder as the callback's user data, so it carries a
    // pointer to it and the reports are still collected.
    logread::Recorder* recorder;
    std::string from, to;
    bool moved = false;
};

// Records the report first, then moves the tree when top.txt is reported done. If the move fails,
// moved stays false and a later matching report would try again; the test requires it to be true
// before it judges the result.
void MoveAsideAtFirstFile(InstallProgress* progress, void* userData)
{
    MoveAside* move = static_cast<MoveAside*>(userData);
    logread::RecordReport(progress, move->recorder);
    std::string target = logread::Lower(progress->target);
    // The text compared has 8 characters. The size test comes first, because size() - 8 on a
    // shorter target, such as an empty one, would wrap round to a huge position and make substr
    // throw.
    bool top = target.size() > 8 && target.substr(target.size() - 8) == "\\top.txt";
    if (progress->fileDone && top && !move->moved) move->moved = MoveFileA(move->from.c_str(), move->to.c_str()) != 0;
}

}  // namespace

TEST_CASE("a source folder that cannot be searched any more makes the operation's source missing")
{
    Fixture f("files_source_gone");
    REQUIRE(f.session != nullptr);
    MakeTree(f.setup, {{"tree\\top.txt", "top"}, {"tree\\sub\\x.txt", "x"}});
    // (the folder searched is held open by its search; its parent can be moved)
    MoveAside move = {&f.recorder, f.setup, f.dir + "\\gone"};
    // These two settings replace the ones the fixture made, and they belong together: the callback
    // casts its user data to MoveAside, so both must be set before the next installation.
    SetInstallOption(f.session, INSTALL_OPT_CALLBACK, (const void*)&MoveAsideAtFirstFile);
    SetInstallOption(f.session, INSTALL_OPT_USERDATA, &move);
    int result = f.Install("tree", "", INSTALL_SUBFOLDERS);
    REQUIRE(move.moved);
    // The file copied before stays recorded for the rollback; the subfolder never came.
    CHECK(result == INSTALL_NO_SOURCE);
    // The copy that finished before the source vanished is left in place; the missing source does
    // not undo it.
    CHECK(testutil::ReadFile(f.dest + "\\top.txt") == "top");
    CHECK_FALSE(testutil::Exists(f.dest + "\\sub\\x.txt"));

    // A pattern that matches nothing in a folder that is there is no failure.
    Fixture empty("files_source_empty_match");
    MakeTree(empty.setup, {{"tree\\top.txt", "top"}});
    // The folder can be searched here and merely holds no match, so the result is success, in
    // contrast to the vanished folder above.
    CHECK(empty.Install("tree\\*.dat", "", INSTALL_SUBFOLDERS) == INSTALL_OK);
}
