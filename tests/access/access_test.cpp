// TestPathAccess: missing paths and the creation probe, trees, files in use per platform,
// network and CD-ROM drives, files standing where a folder is expected, and paths too long
// for the fixed buffers.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>
#include "fixtures.h"
#include "path_access.h"
#include "test_util.h"

namespace {

// The deep fixture folder made by the setup script: 240 bytes, holding a 30-byte name.
std::string DeepFolder()
{
    std::string path = "C:\\gilong";
    for (int i = 1; i <= 4; ++i) path += "\\d" + std::string(48, '0') + std::to_string(i);
    return path + "\\e" + std::string(25, '0');
}

// Holds a file while a test runs.
struct Held {
    HANDLE process;
    explicit Held(const std::string& path) : process(testutil::HoldOpen(path)) { REQUIRE(process != nullptr); }
    ~Held() { testutil::ReleaseHeld(process); }
};

}  // namespace

TEST_CASE("a path that does not exist is free; the probe asks whether its folder can be made")
{
    std::string dir = testutil::FreshDir("access_missing");
    struct Case { std::string path; int probe; int expected; };
    const Case cases[] = {
        {dir + "\\new", 0, ACCESS_FREE},
        {dir + "\\new\\deeper\\file.txt", 0, ACCESS_FREE},
        {dir + "\\new\\deeper", 1, ACCESS_FREE},
        {dir + "\\new\\", 1, ACCESS_FREE},
        // Write-protected drive: nothing there to overwrite, but nothing can be created.
        {"R:\\new", 0, ACCESS_FREE},
        {"R:\\new\\deeper", 1, ACCESS_DENIED},
        {"R:\\existing\\new", 1, ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        CAPTURE(c.path);
        CAPTURE(c.probe);
        CHECK(TestPathAccess(c.path.c_str(), c.probe) == c.expected);
    }
    // The probe removes the folder it made.
    CHECK(testutil::CountEntries(dir) == 0);
}

TEST_CASE("the probe on an existing folder writes a temporary file and removes it")
{
    std::string dir = testutil::FreshDir("access_probe");
    testutil::WriteFile(dir + "\\keep.txt", "keep");
    CHECK(TestPathAccess(dir.c_str(), 1) == ACCESS_FREE);
    CHECK(fixture::Snapshot(dir) == "exists keep.txt:4");
    // An existing folder that takes no new file.
    CHECK(TestPathAccess("R:\\existing", 1) == ACCESS_DENIED);
    CHECK(TestPathAccess("R:\\", 1) == ACCESS_DENIED);
    // The root of a writable drive is probed like any folder.
    CHECK(TestPathAccess("C:\\", 1) == ACCESS_FREE);
}

TEST_CASE("a folder is free, writable or in use as its files are")
{
    std::string dir = testutil::FreshDir("access_trees");
    struct Case { const char* name; fixture::Tree tree; int expected; };
    const Case cases[] = {
        {"empty", {}, ACCESS_FREE},
        {"only_folders", {"a\\", "a\\b\\", "a\\b\\c\\", "d\\"}, ACCESS_FREE},
        {"files", {"a.txt:3", "sub\\", "sub\\b.bin:100"}, ACCESS_WRITABLE},
        {"deep_file", {"a\\", "a\\b\\", "a\\b\\c.txt:0"}, ACCESS_WRITABLE},
        {"read_only", {"sub\\", "sub\\ro.txt:5:r"}, ACCESS_WRITABLE},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        std::string root = dir + "\\" + c.name;
        CreateDirectoryA(root.c_str(), nullptr);
        fixture::Build(root, c.tree);
        std::string before = fixture::Snapshot(root);
        CHECK(TestPathAccess(root.c_str(), 0) == c.expected);
        CHECK(TestPathAccess((root + "\\").c_str(), 0) == c.expected);
        // The test opens files only; a read-only file gets its attribute back.
        CHECK(fixture::Snapshot(root) == before);
    }
    CHECK(TestPathAccess((dir + "\\files\\a.txt").c_str(), 0) == ACCESS_WRITABLE);
    CHECK(TestPathAccess((dir + "\\read_only\\sub\\ro.txt").c_str(), 0) == ACCESS_WRITABLE);
    CHECK(fixture::IsReadOnly(dir + "\\read_only\\sub\\ro.txt"));
}

TEST_CASE("a file in use can be removed at restart on NT, on 95/98 only when its name is already short")
{
    std::string dir = testutil::FreshDir("access_held");
    const std::string longName = dir + "\\Long Held Name.txt";
    const std::string shortName = dir + "\\HELD.TXT";
    testutil::WriteFile(longName, "long");
    testutil::WriteFile(shortName, "short");
    bool nt = testutil::ExpectedPlatform() == 2;
    {
        Held held(longName);
        CHECK(TestPathAccess(longName.c_str(), 0) == (nt ? ACCESS_AT_RESTART : ACCESS_DENIED));
    }
    {
        Held held(shortName);
        CHECK(TestPathAccess(shortName.c_str(), 0) == ACCESS_AT_RESTART);
        // The short form compares without letter case.
        std::string lower = dir + "\\held.txt";
        CHECK(TestPathAccess(lower.c_str(), 0) == ACCESS_AT_RESTART);
        // In a tree, a file left for the restart keeps the tree for the restart on NT; 95/98
        // cannot remove a folder at restart, so the tree is denied.
        CHECK(TestPathAccess(dir.c_str(), 0) == (nt ? ACCESS_AT_RESTART : ACCESS_DENIED));
        // The probe never accepts a file in use.
        CHECK(TestPathAccess(shortName.c_str(), 1) == ACCESS_DENIED);
    }
    CHECK(TestPathAccess(dir.c_str(), 0) == ACCESS_WRITABLE);
}

TEST_CASE("on a network drive a file in use is denied whatever its name")
{
    CHECK(TestPathAccess("N:\\share", 0) == ACCESS_FREE);
    const std::string longName = "N:\\share\\Long Held Name.txt";
    const std::string shortName = "N:\\share\\HELD.TXT";
    testutil::WriteFile(longName, "long");
    testutil::WriteFile(shortName, "short");
    CHECK(TestPathAccess(shortName.c_str(), 0) == ACCESS_WRITABLE);
    CHECK(TestPathAccess("N:\\share", 0) == ACCESS_WRITABLE);
    for (const std::string& path : {longName, shortName}) {
        CAPTURE(path);
        Held held(path);
        CHECK(TestPathAccess(path.c_str(), 0) == ACCESS_DENIED);
        CHECK(TestPathAccess("N:\\share", 0) == ACCESS_DENIED);
    }
}

TEST_CASE("nothing on a CD-ROM drive or a path without a root is accessible")
{
    const char* paths[] = {"E:\\disc\\readme.txt", "E:\\disc", "E:\\missing", "E:\\", "relative\\file.txt", ""};
    for (const char* path : paths) {
        CAPTURE(path);
        CHECK(TestPathAccess(path, 0) == ACCESS_DENIED);
        CHECK(TestPathAccess(path, 1) == ACCESS_DENIED);
    }
    CHECK(TestPathAccess(nullptr, 0) == ACCESS_DENIED);
}

TEST_CASE("a file where a folder of the path should be answers for the path, never at restart")
{
    std::string dir = testutil::FreshDir("access_below_file");
    const std::string file = dir + "\\Blocking File.txt";
    testutil::WriteFile(file, "in the way");
    const std::string below = file + "\\sub\\name.txt";
    // The file would have to be replaced by a folder.
    CHECK(TestPathAccess(below.c_str(), 0) == ACCESS_WRITABLE);
    CHECK(TestPathAccess(below.c_str(), 1) == ACCESS_WRITABLE);
    CHECK(TestPathAccess(file.c_str(), 1) == ACCESS_WRITABLE);
    Held held(file);
    CHECK(TestPathAccess(file.c_str(), 0) == (testutil::ExpectedPlatform() == 2 ? ACCESS_AT_RESTART : ACCESS_DENIED));
    CHECK(TestPathAccess(below.c_str(), 0) == ACCESS_DENIED);
    CHECK(TestPathAccess(below.c_str(), 1) == ACCESS_DENIED);
    CHECK(TestPathAccess(file.c_str(), 1) == ACCESS_DENIED);
}

TEST_CASE("a path that would not fit in a path buffer is denied")
{
    const std::string deep = DeepFolder();
    REQUIRE(deep.size() == 240);
    REQUIRE(testutil::IsFolder(deep));
    // The folder itself fits, but its entry's full path (271 bytes) does not.
    CHECK(TestPathAccess(deep.c_str(), 0) == ACCESS_DENIED);
    CHECK(TestPathAccess("C:\\gilong", 0) == ACCESS_DENIED);
    std::string tooLong = "C:\\" + std::string(300, 'a');
    CHECK(TestPathAccess(tooLong.c_str(), 0) == ACCESS_DENIED);
    CHECK(TestPathAccess(tooLong.c_str(), 1) == ACCESS_DENIED);
}
