// Version and time comparison. The fixture libraries are built next to this program with
// known file versions; ver_none.dll has no version resource.
#include <doctest/doctest.h>
#include <windows.h>
#include <stdlib.h>
#include <string>

#include "file_version.h"
#include "paths.h"
#include "test_util.h"

namespace {

// Stops the test when a fixture was not built. Without this check GetVersionText would give "0"
// for it, as for any missing file, and a comparison row would then test something else.
std::string Fixture(const char* name)
{
    std::string path = testutil::BuildPath(std::string("tests/version/") + name + ".dll");
    REQUIRE(FileExists(path.c_str()));
    return path;
}

// A null result means the file has no version and cannot go into a std::string, so it becomes
// "(null)", which stays distinct from the "0" of a missing file. The text is copied into s before
// the caller's duty to free it is met.
std::string Text(const std::string& path)
{
    char* text = GetVersionText(path.c_str());
    std::string s = text ? text : "(null)";
    FreeIfNotNull(text);
    return s;
}

// Gives noon UTC on the date. The fields not set here stay zero, so two calls with the same date
// give identical times; the row expecting 0 for older and same rests on that.
FILETIME Time(WORD year, WORD month, WORD day)
{
    SYSTEMTIME st = {};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = 12;
    FILETIME ft;
    REQUIRE(SystemTimeToFileTime(&st, &ft));
    return ft;
}

void SetWriteTime(const std::string& path, const FILETIME& time)
{
    // Share mode 0 shuts out other opens while this handle lives, so it must be closed before
    // CompareFileTimes opens the file. OPEN_EXISTING makes a mistyped path fail instead of
    // creating a file.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    REQUIRE(h != INVALID_HANDLE_VALUE);
    // The two null arguments leave the creation and last-access times as they are; only the
    // last-write time is set.
    REQUIRE(SetFileTime(h, nullptr, nullptr, &time));
    CloseHandle(h);
}

}  // namespace

TEST_CASE("GetVersionText formats the file version of the fixed file information")
{
    CHECK(Text(Fixture("ver_1_0_0_2")) == "1.0.0.2");
    CHECK(Text(Fixture("ver_1_0_0_10")) == "1.0.0.10");
    CHECK(Text(Fixture("ver_2_0_0_0")) == "2.0.0.0");
    // The four parts are 16 bits each, held in pairs: 4.10 is 0x0004000A and 65535.1998 is
    // 0xFFFF07CE. 65535 is the largest part possible and would come out as -1 if read as signed.
    CHECK(Text(Fixture("ver_4_10_65535_1998")) == "4.10.65535.1998");
    CHECK(Text(Fixture("ver_none")) == "(null)");

    std::string dir = testutil::FreshDir("versiontext");
    // "0" for a missing file and null for a file without a version are separate answers; the
    // comparison tests below depend on the difference.
    CHECK(Text(dir + "\\missing.dll") == "0");
    CHECK(Text(dir) == "(null)");                  // a folder exists but has no version
    testutil::WriteFile(dir + "\\plain.txt", "no resources here");
    CHECK(Text(dir + "\\plain.txt") == "(null)");
}

TEST_CASE("CompareVersionTexts compares number by number")
{
    struct Case { const char* first; const char* second; int result; };
    const Case cases[] = {
        { nullptr, nullptr, -2 },
        { "1.2", "1.2.0.0", 0 },
        { "1.2.0.0", "1.2", 0 },
        { "1.0.0.2", "1.0.0.10", -1 },          // numbers, not text
        { "1.0.0.10", "1.0.0.2", 1 },
        { "10", "9", 1 },
        { "1.2.3", "1.2.3.1", -1 },
        { "2.0.0.0", "0", 1 },
        { "0", "2.0.0.0", -1 },
        { "0", "0", 0 },
        { " 3.x5", "3.0", 0 },                  // blanks skipped, no digits count 0
        { "1..2", "1.0.2", 0 },
        { "1.2.", "1.2", 0 },
        { "00", "0", 0 },                       // both set: compared as numbers
        // A missing file ("0") against one without a version (null or empty).
        { "0", nullptr, -1 },
        { nullptr, "0", 1 },
        { "0", "", -1 },
        { "", "0", 1 },
        // A versioned file against one without: no decision.
        { "1.0", nullptr, 0 },
        { nullptr, "1.0", 0 },
        { "0.0", nullptr, 0 },                  // only exactly "0" means missing
        { nullptr, "0.0", 0 },
        { "", nullptr, 0 },
        { "", "", 0 },
    };
    for (const Case& c : cases) {
        CAPTURE(c.first ? c.first : "(null)");
        CAPTURE(c.second ? c.second : "(null)");
        CHECK(CompareVersionTexts(c.first, c.second) == c.result);
    }
}

TEST_CASE("CompareFileVersions compares the files' version texts")
{
    std::string dir = testutil::FreshDir("versions");
    std::string missing = dir + "\\missing.dll";
    std::string plain = dir + "\\plain.txt";
    testutil::WriteFile(plain, "no resources here");

    struct Case { std::string first, second; int result; };
    // Each result follows from the two version texts. Two missing files are "0" against "0",
    // giving 0; ver_none and plain.txt are both null, giving -2; a missing file against ver_none
    // is "0" against null, giving -1.
    const Case cases[] = {
        { Fixture("ver_1_0_0_2"), Fixture("ver_1_0_0_10"), -1 },
        { Fixture("ver_1_0_0_10"), Fixture("ver_1_0_0_2"), 1 },
        { Fixture("ver_1_0_0_2"), Fixture("ver_1_0_0_2"), 0 },
        { Fixture("ver_4_10_65535_1998"), Fixture("ver_2_0_0_0"), 1 },
        { Fixture("ver_2_0_0_0"), missing, 1 },
        { missing, Fixture("ver_2_0_0_0"), -1 },
        { missing, dir + "\\other.dll", 0 },
        { Fixture("ver_none"), plain, -2 },
        { Fixture("ver_2_0_0_0"), Fixture("ver_none"), 0 },
        { Fixture("ver_none"), Fixture("ver_2_0_0_0"), 0 },
        { missing, Fixture("ver_none"), -1 },
        { Fixture("ver_none"), missing, 1 },
    };
    for (const Case& c : cases) {
        CAPTURE(c.first);
        CAPTURE(c.second);
        CHECK(CompareFileVersions(c.first.c_str(), c.second.c_str()) == c.result);
    }
}

TEST_CASE("CompareFileTimes compares last-write times; missing files count as time zero")
{
    std::string dir = testutil::FreshDir("filetimes");
    std::string older = dir + "\\older.txt", newer = dir + "\\newer.txt", same = dir + "\\same.txt";
    std::string missing = dir + "\\missing.txt";
    testutil::WriteFile(older, "old");
    testutil::WriteFile(newer, "new");
    testutil::WriteFile(same, "old too");
    // The times are set after all the files are written, because writing would move them again.
    // older and same get exactly the same time, which two writes one after the other would not
    // ensure.
    SetWriteTime(older, Time(1998, 6, 25));
    SetWriteTime(same, Time(1998, 6, 25));
    SetWriteTime(newer, Time(2001, 10, 25));

    struct Case { std::string first, second; int result; };
    const Case cases[] = {
        { older, newer, -1 },
        { newer, older, 1 },
        { older, same, 0 },
        { older, missing, 1 },
        { missing, older, -1 },
        { missing, dir + "\\also missing.txt", 0 },
        { dir, older, -1 },                        // a folder is not opened: time zero
    };
    for (const Case& c : cases) {
        CAPTURE(c.first);
        CAPTURE(c.second);
        CHECK(CompareFileTimes(c.first.c_str(), c.second.c_str()) == c.result);
    }
    // A null path also counts as time zero, so it is earlier than the 1998 file.
    CHECK(CompareFileTimes(nullptr, older.c_str()) == -1);
}

TEST_CASE("CompareFileTimes treats a path without a drive colon as missing")
{
    std::string dir = testutil::FreshDir("relativetimes");
    std::string older = dir + "\\older.txt", newer = dir + "\\newer.txt";
    testutil::WriteFile(older, "old");
    testutil::WriteFile(newer, "new");
    SetWriteTime(older, Time(1998, 6, 25));
    SetWriteTime(newer, Time(2001, 10, 25));

    char previous[MAX_PATH];
    REQUIRE(GetCurrentDirectoryA(sizeof previous, previous) > 0);
    // The current folder belongs to the whole process, so the previous one is saved above and put
    // back at the end; later tests would otherwise resolve relative names in this folder.
    REQUIRE(SetCurrentDirectoryA(dir.c_str()));
    // Shows that the relative name does reach a file. The -1 below therefore comes from the
    // missing colon, not from a file that is not there.
    REQUIRE(FileExists("newer.txt"));
    CHECK(CompareFileTimes("newer.txt", older.c_str()) == -1);
    CHECK(CompareFileTimes(older.c_str(), "newer.txt") == 1);
    // Both sides count as time zero, so the result is 0 although the files are dated 2001 and
    // 1998.
    CHECK(CompareFileTimes("newer.txt", "older.txt") == 0);
    // "C:newer.txt" means newer.txt in the current folder of drive C:, so this row needs the test
    // folder to be on that drive.
    CHECK(CompareFileTimes("C:newer.txt", older.c_str()) == 1);   // a colon is enough
    SetCurrentDirectoryA(previous);
}

TEST_CASE("CompareFileTimes counts a file held without sharing as not opened")
{
    std::string dir = testutil::FreshDir("heldtimes");
    std::string held = dir + "\\held.txt", older = dir + "\\older.txt";
    testutil::WriteFile(held, "held");
    testutil::WriteFile(older, "old");
    SetWriteTime(older, Time(1998, 6, 25));
    HANDLE holder = testutil::HoldOpen(held);
    REQUIRE(holder != nullptr);
    // held.txt keeps the time it was written, which is later than 1998. A -1 here and a 0 against
    // a missing file can only come from time zero; once the holder is released, the same
    // comparison gives 1.
    CHECK(CompareFileTimes(held.c_str(), older.c_str()) == -1);
    CHECK(CompareFileTimes(held.c_str(), (dir + "\\missing.txt").c_str()) == 0);
    testutil::ReleaseHeld(holder);
    CHECK(CompareFileTimes(held.c_str(), older.c_str()) == 1);
}
