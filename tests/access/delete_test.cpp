// DeletePath: files and trees, counting runs against real runs, read-only files, and files
// in use with and without removal at the next restart on both platforms.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>
#include "fixtures.h"
#include "path_access.h"
#include "test_util.h"

namespace {

// The hold lasts as long as the object, so the file is released at the end of the scope even when
// a REQUIRE throws in between. A hold that cannot be taken ends the test case at once, since the
// checks would otherwise run on a free file.
struct Held {
    HANDLE process;
    explicit Held(const std::string& path) : process(testutil::HoldOpen(path)) { REQUIRE(process != nullptr); }
    ~Held() { testutil::ReleaseHeld(process); }
};

// ok is DeletePath's return value. The counters are in bytes: deleted for what goes at once,
// pending for what waits for the restart.
struct Result {
    int ok;
    unsigned deleted;
    unsigned pending;
};

Result Delete(const std::string& path, int restartAllowed, int realRun)
{
    // Counters start with rubbish: the call must reset them.
    Result r = {-1, 12345, 54321};
    r.ok = DeletePath(path.c_str(), restartAllowed, &r.deleted, &r.pending, realRun);
    return r;
}

// 2 is the value of VER_PLATFORM_WIN32_NT; with any other value the tests expect the rules of
// Windows 95/98.
bool Nt() { return testutil::ExpectedPlatform() == 2; }

}  // namespace

TEST_CASE("a counting run changes nothing and counts what the real run then removes")
{
    std::string dir = testutil::FreshDir("delete_trees");
    struct Case { const char* name; fixture::Tree tree; };
    // A name ending in a backslash is a folder, "name:size" a file of that many bytes, and a
    // further ":r" makes the file read-only.
    const Case cases[] = {
        {"empty", {}},
        {"flat", {"a.txt:10", "b.bin:4096", "c.txt:0"}},
        {"nested", {"x\\", "x\\y\\", "x\\y\\z\\", "x\\y\\z\\deep.dat:70000", "x\\w.txt:3", "x\\empty\\", "top.txt:1"}},
        {"read_only", {"ro.txt:7:r", "sub\\", "sub\\ro2.txt:9:r", "sub\\rw.txt:2"}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        std::string root = dir + "\\" + c.name;
        CreateDirectoryA(root.c_str(), nullptr);
        // The sum of the file sizes, to which folders add nothing: "nested" gives 70000 + 3 + 1 =
        // 70004.
        unsigned total = fixture::Build(root, c.tree);
        std::string before = fixture::Snapshot(root);
        // No file here is in use, so allowing the restart must make no difference to the counters.
        for (int restartAllowed = 0; restartAllowed <= 1; ++restartAllowed) {
            Result counted = Delete(root, restartAllowed, 0);
            CHECK(counted.ok == 1);
            CHECK(counted.deleted == total);
            CHECK(counted.pending == 0);
            CHECK(fixture::Snapshot(root) == before);
        }
        // The real run comes last because the counting runs need the whole tree. Allowing the
        // restart must not keep it from removing everything now.
        Result real = Delete(root, 1, 1);
        CHECK(real.ok == 1);
        CHECK(real.deleted == total);
        CHECK(real.pending == 0);
        CHECK_FALSE(testutil::Exists(root));
    }
    CHECK(testutil::PendingMoves().empty());
}

TEST_CASE("a single file is removed or counted; a missing path is done already")
{
    std::string dir = testutil::FreshDir("delete_file");
    const std::string file = dir + "\\Some File.txt";
    const std::string readOnly = dir + "\\RO.TXT";
    testutil::WriteFile(file, std::string(1234, 'f'));
    testutil::WriteFile(readOnly, "ro");
    // Set after writing, as a read-only file cannot be opened for writing. Windows also refuses to
    // delete such a file, so the removal below works only if DeletePath deals with the attribute.
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);

    Result counted = Delete(file, 0, 0);
    CHECK(counted.ok == 1);
    CHECK(counted.deleted == 1234);
    CHECK(counted.pending == 0);
    CHECK(testutil::ReadFile(file).size() == 1234);

    Result real = Delete(file, 0, 1);
    CHECK(real.ok == 1);
    CHECK(real.deleted == 1234);
    CHECK_FALSE(testutil::Exists(file));

    Result ro = Delete(readOnly, 0, 1);
    CHECK(ro.ok == 1);
    CHECK(ro.deleted == 2);
    CHECK_FALSE(testutil::Exists(readOnly));

    for (int realRun = 0; realRun <= 1; ++realRun) {
        // Success with both counters at 0 shows that they are reset even when there is nothing to
        // do.
        Result missing = Delete(dir + "\\missing.txt", 1, realRun);
        CHECK(missing.ok == 1);
        CHECK(missing.deleted == 0);
        CHECK(missing.pending == 0);
    }
    // The counters are optional.
    testutil::WriteFile(file, "again");
    CHECK(DeletePath(file.c_str(), 0, nullptr, nullptr, 1) == 1);
    CHECK_FALSE(testutil::Exists(file));
}

TEST_CASE("nothing is removed from a CD-ROM drive or beyond the path buffer")
{
    // The most permissive arguments, a real run with the restart allowed, must still be refused.
    Result cd = Delete("E:\\disc", 1, 1);
    CHECK(cd.ok == 0);
    CHECK(cd.deleted == 0);
    CHECK(cd.pending == 0);
    CHECK(testutil::Exists("E:\\disc\\readme.txt"));

    // The tree holds an entry whose full path takes 240 + 1 + 30 = 271 bytes, more than MAX_PATH
    // (260). That one entry gets the whole tree refused, and the real run must not remove any part
    // of it first.
    std::string deep = "C:\\gilong";
    REQUIRE(testutil::IsFolder(deep));
    std::string before = fixture::Snapshot(deep);
    for (int realRun = 0; realRun <= 1; ++realRun) {
        Result r = Delete(deep, 1, realRun);
        CHECK(r.ok == 0);
        CHECK(r.deleted == 0);
    }
    CHECK(fixture::Snapshot(deep) == before);
}

TEST_CASE("a file in use inside a tree: left for the restart on NT, the tree refused on 95/98")
{
    std::string dir = testutil::FreshDir("delete_held_tree");
    const std::string held = dir + "\\HELD.TXT";
    fixture::Build(dir, {"HELD.TXT:11", "a.txt:5", "sub\\", "sub\\b.txt:7", "sub\\c\\"});
    // The checks below look at the whole list of pending moves, so entries from earlier must be
    // gone.
    testutil::ClearPendingMoves();
    Held holder(held);
    std::string before = fixture::Snapshot(dir);

    if (Nt()) {
        Result counted = Delete(dir, 1, 0);
        CHECK(counted.ok == 1);
        // Of the 11 + 5 + 7 = 23 bytes, the two free files make 12, and the held file's 11 wait
        // for the restart.
        CHECK(counted.deleted == 12);
        CHECK(counted.pending == 11);
        CHECK(fixture::Snapshot(dir) == before);
        CHECK(testutil::PendingMoves().empty());

        // Without the restart the file in use stops the removal.
        Result refused = Delete(dir, 0, 0);
        CHECK(refused.ok == 0);
        CHECK(refused.pending == 0);

        // Everything else goes; the folder that still holds the file cannot.
        Result real = Delete(dir, 1, 1);
        // The counting run returned 1 for the same tree, so its success does not promise that the
        // real run empties the folder. Only the counters have to agree.
        CHECK(real.ok == 0);
        CHECK(real.deleted == counted.deleted);
        CHECK(real.pending == counted.pending);
        CHECK(fixture::Snapshot(dir) == "exists HELD.TXT:11");
        CHECK(fixture::DeletionPending(held));
        CHECK(testutil::PendingMoves().size() == 2);
    } else {
        // HELD.TXT alone could wait for the restart, but its folder cannot be removed then on
        // 95/98. The refusal must come before the first removal, so the free files stay too.
        for (int realRun = 0; realRun <= 1; ++realRun) {
            Result r = Delete(dir, 1, realRun);
            CHECK(r.ok == 0);
            CHECK(r.deleted == 0);
            CHECK(r.pending == 0);
        }
        CHECK(fixture::Snapshot(dir) == before);
        // wininit.ini holds short names, so the search uses the short path.
        CHECK(fixture::WininitText().find(fixture::ShortPath(held)) == std::string::npos);
    }
}

TEST_CASE("a file in use inside a tree without the restart stops the removal")
{
    std::string dir = testutil::FreshDir("delete_held_norestart");
    const std::string held = dir + "\\Held File.txt";
    fixture::Build(dir, {"Held File.txt:11", "a.txt:5"});
    testutil::ClearPendingMoves();
    Held holder(held);
    // Only the held file's fate is checked: whether a.txt goes before the refusal is left open.
    Result r = Delete(dir, 0, 1);
    CHECK(r.ok == 0);
    CHECK(r.pending == 0);
    CHECK(testutil::Exists(held));
    CHECK(testutil::PendingMoves().empty());
}

TEST_CASE("a single file in use is left for the restart when that is allowed")
{
    std::string dir = testutil::FreshDir("delete_held_file");
    const std::string shortName = dir + "\\HELD.TXT";
    const std::string longName = dir + "\\Long Held Name.txt";
    // The sizes differ, 300 and 40 bytes, so a pending count tells which file it belongs to.
    testutil::WriteFile(shortName, std::string(300, 's'));
    testutil::WriteFile(longName, std::string(40, 'l'));
    testutil::ClearPendingMoves();
    // Taken after the clearing, as the text that the counting run must leave unchanged.
    std::string wininitBefore = fixture::WininitText();
    Held heldShort(shortName);
    Held heldLong(longName);

    for (const std::string& path : {shortName, longName}) {
        Result refused = Delete(path, 0, 1);
        CHECK(refused.ok == 0);
        CHECK(refused.pending == 0);
    }

    // The counting run counts the file for the restart but schedules nothing.
    Result counted = Delete(shortName, 1, 0);
    CHECK(counted.ok == 1);
    CHECK(counted.deleted == 0);
    CHECK(counted.pending == 300);
    CHECK(testutil::PendingMoves().empty());
    CHECK(fixture::WininitText() == wininitBefore);

    Result real = Delete(shortName, 1, 1);
    CHECK(real.ok == 1);
    CHECK(real.deleted == 0);
    CHECK(real.pending == 300);
    CHECK(testutil::Exists(shortName));

    Result longResult = Delete(longName, 1, 1);
    if (Nt()) {
        CHECK(fixture::DeletionPending(shortName));
        CHECK(longResult.ok == 1);
        CHECK(longResult.pending == 40);
        CHECK(fixture::DeletionPending(longName));
    } else {
        std::string wininit = fixture::WininitText();
        // A "NUL=" line in wininit.ini has Windows 95/98 delete the named file at the next start.
        CHECK(wininit.find("NUL=" + fixture::ShortPath(shortName)) != std::string::npos);
        // A long name could not be restored from wininit.ini's short name: refused.
        CHECK(longResult.ok == 0);
        CHECK(longResult.pending == 0);
        CHECK(wininit.find(fixture::ShortPath(longName)) == std::string::npos);
    }
}

TEST_CASE("a file in use whose deletion cannot be written down is not counted as pending")
{
    std::string dir = testutil::FreshDir("delete_held_unscheduled");
    const std::string held = dir + "\\HELD.TXT";
    testutil::WriteFile(held, std::string(300, 's'));
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    std::string wininit = std::string(windows) + "\\wininit.ini";
    // A section without entries: any deletion written down would change this text, which is
    // compared at the end.
    testutil::WriteFile(wininit, "[Rename]");
    testutil::ClearPendingMoves();
    // Declared outside the block below, so this file is still in use when the restart file has
    // been released and can be read again.
    Held heldFile(held);
    {
        // Windows 95 and 98 write the deletion into the restart file, which stays locked;
        // NT keeps it itself.
        Held heldRestartFile(wininit);
        Result r = Delete(held, 1, 1);
        CHECK(r.ok == (Nt() ? 1 : 0));
        // Without a written entry the file would never be removed, so its 300 bytes must not be
        // reported as pending on 95/98.
        CHECK(r.pending == (Nt() ? 300u : 0u));
    }
    CHECK(fixture::WininitText() == "[Rename]");
    CHECK(fixture::DeletionPending(held) == Nt());
    CHECK(testutil::Exists(held));
    // On NT the deletion really was scheduled, and it must not stay behind for later tests or the
    // next restart.
    testutil::ClearPendingMoves();
    testutil::RemoveTree(wininit);
}
