// Under Japanese (code page 932) the trail byte of a double-byte character can equal a
// backslash: such a byte must neither split a path nor count as a trailing separator.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>
#include "fixtures.h"
#include "path_access.h"
#include "test_util.h"

// U+8868 in code page 932: lead 0x95, trail 0x5C (a backslash).
static const std::string kTable = "\x95\x5C";

TEST_SUITE("double-byte code page")
{
    TEST_CASE("names whose trail byte is a backslash are tested and removed as one component")
    {
        REQUIRE(GetACP() == 932);
        std::string dir = testutil::FreshDir("access_dbcs");
        // A folder whose name ends in the trail byte, and a file named the same.
        const std::string folder = dir + "\\" + kTable;
        REQUIRE(CreateDirectoryA(folder.c_str(), nullptr));
        fixture::Build(folder, {kTable + ":6", kTable + "x\\", kTable + "x\\" + kTable + "y.txt:4"});
        const std::string file = folder + "\\" + kTable;
        REQUIRE(testutil::ReadFile(file).size() == 6);

        CHECK(TestPathAccess(file.c_str(), 0) == ACCESS_WRITABLE);
        CHECK(TestPathAccess(folder.c_str(), 0) == ACCESS_WRITABLE);
        CHECK(TestPathAccess((folder + "\\" + kTable + "x\\new").c_str(), 1) == ACCESS_FREE);
        CHECK(TestPathAccess((folder + "\\" + kTable + "x").c_str(), 1) == ACCESS_FREE);
        // Below the file: the file answers.
        CHECK(TestPathAccess((file + "\\sub").c_str(), 0) == ACCESS_WRITABLE);

        {
            HANDLE holder = testutil::HoldOpen(file);
            REQUIRE(holder != nullptr);
            // On 95/98 the name is compared with its short form, which the system here
            // generates for every name outside ASCII ("_~~~~4XH").
            CHECK(TestPathAccess(file.c_str(), 0) ==
                  (testutil::ExpectedPlatform() == 2 ? ACCESS_AT_RESTART : ACCESS_DENIED));
            testutil::ReleaseHeld(holder);
        }

        unsigned deleted = 0, pending = 0;
        CHECK(DeletePath(folder.c_str(), 0, &deleted, &pending, 0) == 1);
        CHECK(deleted == 10);
        CHECK(DeletePath(folder.c_str(), 0, &deleted, &pending, 1) == 1);
        CHECK(deleted == 10);
        CHECK_FALSE(testutil::Exists(folder));
    }
}
