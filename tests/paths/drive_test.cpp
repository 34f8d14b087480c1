// Drive types, cluster sizes and the write test of one file. The run's SETUP makes D: a
// CD-ROM drive and N: a network drive.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>

#include "paths.h"
#include "test_util.h"

TEST_CASE("GetPathDriveType asks the system about the path's root")
{
    // Only the root decides the type: the missing folder on C: still gives DRIVE_TYPE_FIXED, so
    // the answer says nothing about whether the path itself exists.
    struct Case { const char* path; unsigned type; };
    const Case cases[] = {
        { "C:\\", DRIVE_TYPE_FIXED },
        { "C:\\windows\\system32\\kernel32.dll", DRIVE_TYPE_FIXED },
        { "c:\\no such folder\\x", DRIVE_TYPE_FIXED },
        { "D:\\readme.txt", DRIVE_TYPE_CDROM },
        { "N:\\share\\x", DRIVE_TYPE_REMOTE },
        { "Q:\\x", DRIVE_TYPE_NO_ROOT },    // no such drive
        { "C:", DRIVE_TYPE_NO_ROOT },       // no root: not asked
        { "windows\\x", DRIVE_TYPE_NO_ROOT },
        { "", DRIVE_TYPE_NO_ROOT },
    };
    for (const Case& c : cases) {
        CAPTURE(c.path);
        CHECK(GetPathDriveType(c.path) == c.type);
    }
    // Null gets the same result as a path without a root.
    CHECK(GetPathDriveType(nullptr) == DRIVE_TYPE_NO_ROOT);
}

TEST_CASE("GetClusterSize gives the drive's cluster or 1")
{
    // The expected size is asked of the system, because it depends on how the drive was formatted.
    DWORD sectors = 0, bytes = 0, freeClusters = 0, total = 0;
    REQUIRE(GetDiskFreeSpaceA("C:\\", &sectors, &bytes, &freeClusters, &total));
    unsigned cluster = GetClusterSize("C:\\windows\\win.ini");
    // Sectors per cluster times bytes per sector: 8 sectors of 512 bytes, for example, make a
    // cluster of 4096.
    CHECK(cluster == sectors * bytes);
    // The fallback value 1 would fail here, so a look-up that gave up cannot pass as a real
    // cluster size.
    CHECK(cluster >= 512);
    CHECK(cluster % 512 == 0);

    // Rounding a size up to a multiple of 1 leaves it as it is, so a caller can go on calculating
    // with the fallback.
    CHECK(GetClusterSize("windows\\win.ini") == 1);   // no root
    CHECK(GetClusterSize("Q:\\x") == 1);              // the system cannot tell
    CHECK(GetClusterSize("") == 1);
    CHECK(GetClusterSize(nullptr) == 1);
}

TEST_CASE("TestFileWritable on a local drive")
{
    // doctest runs this body from the top once for each SUBCASE, so the three files are written
    // again before each one.
    std::string dir = testutil::FreshDir("writable");
    std::string file = dir + "\\plain.txt";
    std::string readOnly = dir + "\\readonly.txt";
    std::string held = dir + "\\held.txt";
    testutil::WriteFile(file, "plain");
    testutil::WriteFile(readOnly, "read only");
    testutil::WriteFile(held, "held");
    REQUIRE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));

    // A missing file in an existing folder counts as writable, and so does the folder itself.
    CHECK(TestFileWritable((dir + "\\missing.txt").c_str()) == WRITABLE_YES);
    CHECK(TestFileWritable(dir.c_str()) == WRITABLE_YES);
    CHECK(TestFileWritable(file.c_str()) == WRITABLE_YES);
    // The test must not change the file it tries, so the content is read back.
    CHECK(testutil::ReadFile(file) == "plain");

    SUBCASE("a read-only file is writable and stays read-only")
    {
        CHECK(TestFileWritable(readOnly.c_str()) == WRITABLE_YES);
        DWORD attributes = GetFileAttributesA(readOnly.c_str());
        CHECK((attributes & FILE_ATTRIBUTE_READONLY) != 0);
        CHECK(testutil::ReadFile(readOnly) == "read only");
    }
    SUBCASE("a file in use can be replaced at the next restart")
    {
        // The hold has to last over the call, as it is the only thing that sets this file apart
        // from a writable one.
        HANDLE holder = testutil::HoldOpen(held);
        REQUIRE(holder != nullptr);
        CHECK(TestFileWritable(held.c_str()) == WRITABLE_AT_RESTART);
        testutil::ReleaseHeld(holder);
        // After the release the same file gives WRITABLE_YES, so the earlier result came from the
        // hold alone.
        CHECK(TestFileWritable(held.c_str()) == WRITABLE_YES);
    }
    SUBCASE("a read-only file in use keeps its attribute")
    {
        HANDLE holder = testutil::HoldOpen(readOnly);
        REQUIRE(holder != nullptr);
        CHECK(TestFileWritable(readOnly.c_str()) == WRITABLE_AT_RESTART);
        testutil::ReleaseHeld(holder);
        CHECK((GetFileAttributesA(readOnly.c_str()) & FILE_ATTRIBUTE_READONLY) != 0);
    }
    // Windows does not delete or overwrite a read-only file, so the attribute is lifted before the
    // next pass sets up the folder again.
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_CASE("TestFileWritable refuses paths without a root and CD-ROM drives")
{
    // Both names lack a root, so the result is the same whether or not such a file exists.
    CHECK(TestFileWritable("windows\\win.ini") == WRITABLE_NO);
    CHECK(TestFileWritable("missing.txt") == WRITABLE_NO);
    CHECK(TestFileWritable("") == WRITABLE_NO);
    CHECK(TestFileWritable("Q:\\x.txt") == WRITABLE_NO);
    // The CD-ROM drive is backed by a writable folder, so only the drive type refuses.
    REQUIRE(FileExists("D:\\readme.txt"));
    CHECK(TestFileWritable("D:\\readme.txt") == WRITABLE_NO);
    CHECK(TestFileWritable("D:\\missing.txt") == WRITABLE_NO);
    CHECK(TestFileWritable("D:\\") == WRITABLE_NO);
}

TEST_CASE("TestFileWritable on a network drive: a file in use cannot wait for a restart")
{
    std::string file = "N:\\shared.txt";
    testutil::WriteFile(file, "on the server");
    REQUIRE(FileExists(file.c_str()));
    CHECK(TestFileWritable(file.c_str()) == WRITABLE_YES);
    CHECK(TestFileWritable("N:\\missing.txt") == WRITABLE_YES);

    HANDLE holder = testutil::HoldOpen(file);
    REQUIRE(holder != nullptr);
    // The same hold on drive C: gives WRITABLE_AT_RESTART. Here the drive type turns it into a
    // refusal, as the system carries out delayed replacements before network drives are available.
    CHECK(TestFileWritable(file.c_str()) == WRITABLE_NO);
    testutil::ReleaseHeld(holder);
    CHECK(TestFileWritable(file.c_str()) == WRITABLE_YES);
}
