// Free-space measurement and the megabyte texts, on drives of known size (tmpfs drives of the
// SETUP script: T: 4 MB, U: 512 KB, G: 5 GB).
#include <doctest/doctest.h>
#include <windows.h>
#include <stdio.h>
#include <string>

#include "disk_space.h"
#include "test_util.h"

namespace {

const unsigned MB = 1024 * 1024;
const unsigned long long kFiveGB = 5ull * 1024 * MB;
// What a cluster count reports on the 9x settings for any drive above 2 GB.
const unsigned kNinexClusterCap = 64u * 512u * 65535u;

struct ProbeResult {
    unsigned platform = 0, build = 0, low = 0, high = 0, capped = 0;
    bool ran = false;
};

// Runs free_space_probe.exe on the path under the given Windows version setting.
ProbeResult ProbeUnder(const char* version, const std::string& path)
{
    HKEY key;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\free_space_probe.exe", 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &key, nullptr);
    RegSetValueExA(key, "Version", 0, REG_SZ, (const BYTE*)version, (DWORD)strlen(version) + 1);
    RegCloseKey(key);
    std::string out = testutil::FreshDir("probe") + "\\result.txt";
    std::string command = "\"" + testutil::BuildPath("tests/destination/free_space_probe.exe") + "\" " + path + " " + out;
    ProbeResult r;
    r.ran = testutil::RunAndWait(command) == 0;
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\free_space_probe.exe");
    std::string text = testutil::ReadFile(out);
    r.ran = r.ran && sscanf(text.c_str(), "%u %u %u %u %u", &r.platform, &r.build, &r.low, &r.high, &r.capped) == 5;
    return r;
}

}  // namespace

TEST_CASE("the megabyte rule: whole megabytes and a tenths digit with the divisor 104858")
{
    struct Case {
        unsigned bytes, whole, tenths;
    } cases[] = {
        {0, 0, 0},
        {1, 0, 0},
        {104857, 0, 0},
        {104858, 0, 1},
        {MB / 2, 0, 4},            // half a megabyte is just short of 5 tenths
        {MB - 1, 0, 9},
        {MB, 1, 0},
        {MB + MB / 2, 1, 4},       // one and a half megabytes show as 1.4
        {3 * MB, 3, 0},
        {4 * MB + 943722, 4, 9},   // 9 x 104858 = 943722
        {4 * MB + 943721, 4, 8},
        {0xFFFFFFFFu, 4095, 9},
    };
    for (const Case& c : cases) {
        CAPTURE(c.bytes);
        Megabytes m = ToMegabytes(c.bytes);
        CHECK(m.whole == c.whole);
        CHECK(m.tenths == c.tenths);
    }
}

TEST_CASE("free space of a drive of known size, exactly, in 32 bits and beyond")
{
    unsigned high = 77;
    CHECK(GetFreeDiskSpace("T:\\", &high) == 4 * MB);
    CHECK(high == 0);
    CHECK(GetFreeDiskSpace("T:\\Some\\Folder\\That\\Is\\Not\\There", nullptr) == 4 * MB);
    CHECK(GetFreeDiskSpace("U:\\Game", nullptr) == MB / 2);

    // 5 GB: the high part when asked for, otherwise the most 32 bits can say.
    CHECK(GetFreeDiskSpace("G:\\Games", &high) == (unsigned)(kFiveGB & 0xFFFFFFFF));
    CHECK(high == 1);
    CHECK(GetFreeDiskSpace("G:\\Games", nullptr) == 0xFFFFFFFFu);

    SUBCASE("a network path is measured at its share")
    {
        CHECK(GetFreeDiskSpace("\\\\server\\share\\Games\\New", &high) == 4 * MB);
        CHECK(high == 0);
    }
    SUBCASE("a drive that cannot be measured has nothing free")
    {
        high = 5;
        CHECK(GetFreeDiskSpace("Q:\\Games", &high) == 0);
        CHECK(high == 0);
        CHECK(GetFreeDiskSpace("", nullptr) == 0);
        CHECK(GetFreeDiskSpace(nullptr, &high) == 0);
    }
    SUBCASE("enough space is at least as much as asked for")
    {
        CHECK(HasFreeDiskSpace("T:\\Game", 4 * MB));
        CHECK_FALSE(HasFreeDiskSpace("T:\\Game", 4 * MB + 1));
        CHECK(HasFreeDiskSpace("G:\\Game", 0xFFFFFFFFu));
        CHECK_FALSE(HasFreeDiskSpace("Q:\\Game", 1));
        CHECK(HasFreeDiskSpace("Q:\\Game", 0));
    }
}

TEST_CASE("Windows 95 before build 1001 counts clusters; later builds and NT ask GetDiskFreeSpaceExA")
{
    // Wine's win95 setting reports build 950: the cluster count, capped at 2 GB on 9x.
    ProbeResult old95 = ProbeUnder("win95", "G:\\Games");
    REQUIRE(old95.ran);
    CHECK(old95.platform == 1);
    CHECK(old95.build == 950);
    CHECK(old95.low == kNinexClusterCap);
    CHECK(old95.high == 0);
    CHECK(old95.capped == kNinexClusterCap);
    ProbeResult small95 = ProbeUnder("win95", "T:\\");
    REQUIRE(small95.ran);
    CHECK(small95.low == 4 * MB);

    // win98 reports build 2222 and NT 4 build 1381: the whole 5 GB.
    for (const char* version : {"win98", "nt40"}) {
        CAPTURE(version);
        ProbeResult r = ProbeUnder(version, "G:\\Games");
        REQUIRE(r.ran);
        CHECK(r.low == (unsigned)(kFiveGB & 0xFFFFFFFF));
        CHECK(r.high == 1);
        CHECK(r.capped == 0xFFFFFFFFu);
    }
}
