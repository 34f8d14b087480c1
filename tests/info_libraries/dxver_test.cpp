// dxver.dll: the DirectX release the shipped library finds under Wine, with some of the
// DirectX libraries switched off and with other records in the registry; how records are
// read; and the answers of the test build.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>

#include "directx_version.h"
#include "library_run.h"
#include "test_util.h"
#include "version_record.h"

namespace {

// The calling convention has to match the library's: on 32-bit x86 a WINAPI function removes its
// own arguments, so a mismatch would upset the stack.
typedef DWORD(WINAPI* VersionFunction)(DWORD);

}  // namespace

TEST_CASE("the shipped dxver.dll finds DirectX 9.0 in Wine, which has d3d9 and records 4.09.00.0904")
{
    LoadedLibrary library("dxver/dxver.dll");
    VersionFunction version = (VersionFunction)(void*)library.Function("MicrosoftDirectXInstalled2");
    // The doubled parentheses make doctest see a plain bool, so it does not try to take apart and
    // print a function pointer.
    REQUIRE((version != nullptr));
    // The release is major * 256 + minor: 2304 is 0x900, so 9.0.
    CHECK(version(0) == 2304);
}

TEST_CASE("what the system really has counts: libraries switched off lower the release, a record alone counts for nothing")
{
    struct Case {
        std::vector<std::string> switchedOff;
        const char* record;   // null: no record
        unsigned long version;
    };
    const std::vector<std::string> everything = {"ddraw", "dinput", "dsound", "dmusic", "d3d8", "d3d9"};
    // Each row switches off more or fewer libraries to reach one step of the detection. In the row
    // expecting 1793 the libraries show 7.0 (0x700) and the record, also of major release 7,
    // raises it to 0x701.
    const Case cases[] = {
        {{"ddraw"}, "4.09.00.0904", 2304},                         // d3d9 alone names 9.0
        {{"d3d9"}, "4.09.00.0904", 2048},                          // d3d8: 8.0; a 9.0 record is another release
        {{"d3d9", "d3d8"}, "4.09.00.0904", 1792},                  // DirectDrawCreateEx: 7.0
        {{"d3d9", "d3d8"}, "4.07.01.3000", 1793},                  // ... and the record names 7.1
        {{"d3d9", "d3d8", "ddraw"}, "4.09.00.0904", 1537},         // DirectMusic: 6.1
        {{"d3d9", "d3d8", "ddraw", "dmusic"}, "4.05.01.1998", 1282},   // DirectSoundCapture: 5.0, recorded 5.2
        {{"d3d9", "d3d8", "ddraw", "dmusic"}, nullptr, 1280},
        {{"d3d9", "d3d8", "ddraw", "dmusic", "dsound"}, nullptr, 768},   // DirectInput: 3.0
        {everything, "4.09.00.0904", 0},
        {everything, nullptr, 0},
    };
    for (const Case& c : cases) {
        std::string off;
        for (const std::string& name : c.switchedOff) off += name + " ";
        CAPTURE(off);
        INFO((c.record ? c.record : "(none)"));
        // The record has to stand before the probe runs, and being local to the loop body it ends
        // with its row, before the next row sets up its own.
        DirectXRecord record(c.record);
        LibraryAnswers answers = RunProbe("getinfo/GETINFO.dll", "dxver/dxver.dll", c.switchedOff);
        // Without a clean exit the probe's answers mean nothing, so the row stops here instead of
        // comparing them.
        REQUIRE(answers.exitCode == 0);
        CHECK(answers.directX == c.version);
    }
}

TEST_CASE("a DirectX record names its release; anything else names none")
{
    struct Case {
        const char* text;
        unsigned version;
    };
    // From 4.05 on the second number is the major release, while 4.02, 4.03 and 4.04 stand for 1,
    // 2 and 3. The third number need not equal the minor release: 4.06.02 and 4.06.03 both give
    // 0x601. A first number other than 4, a missing or non-numeric second one, or one far too
    // large gives 0.
    const Case cases[] = {
        {"4.02.0095", 0x100},    {"4.03.00.1096", 0x200}, {"4.04.00.0068", 0x300}, {"4.04.00.0070", 0x300},
        {"4.05.00.0155", 0x500}, {"4.05.01.1998", 0x502}, {"4.06.00.0318", 0x600}, {"4.06.02.0436", 0x601},
        {"4.06.03.0518", 0x601}, {"4.07.00.0700", 0x700}, {"4.07.01.3000", 0x701}, {"4.08.00.0400", 0x800},
        {"4.08.01.0810", 0x801}, {"4.08.02.0134", 0x802}, {"4.09.00.0904", 0x900},
        {"", 0},                 {"4", 0},                {"4.", 0},               {"5.05.00.0155", 0},
        {"four.05", 0},          {"4.x.00", 0},           {"4.1000000.00", 0},     {nullptr, 0},
    };
    for (const Case& c : cases) {
        INFO((c.text ? c.text : "(null)"));
        CHECK(VersionFromRecord(c.text) == c.version);
    }
}

TEST_CASE("the record refines only the minor release of the major release the libraries show")
{
    struct Case {
        unsigned probed, recorded, installed;
    };
    // The record wins only when its high byte equals the probed one and its low byte is greater:
    // 0x800 with 0x801 gives 0x801, but 0x601 with 0x600 stays 0x601, and 0x700 with 0x900 stays
    // 0x700.
    const Case cases[] = {
        {0, 0x900, 0},          {0x900, 0x900, 0x900}, {0x800, 0x801, 0x801}, {0x700, 0x900, 0x700},
        {0x601, 0x600, 0x601},  {0x500, 0x502, 0x502}, {0x900, 0, 0x900},     {0x300, 0x200, 0x300},
    };
    for (const Case& c : cases) {
        CAPTURE(c.probed);
        CAPTURE(c.recorded);
        CHECK(InstalledVersion(c.probed, c.recorded) == c.installed);
    }
}

TEST_CASE("the test build answers GI_TEST_DXVER, and DirectX 9.0 when it is unset")
{
    LoadedLibrary library("dxver/test/dxver.dll");
    VersionFunction version = (VersionFunction)(void*)library.Function("MicrosoftDirectXInstalled2");
    REQUIRE((version != nullptr));
    // The variable may be inherited from the environment of the run, so it is cleared before the
    // default is checked.
    SetEnvironmentVariableA("GI_TEST_DXVER", nullptr);
    CHECK(version(0) == 2304);
    // 1279 and 1280 lie on either side of 0x500, release 5.0; 4294967295 is the largest DWORD,
    // which a signed 32-bit conversion could not hold.
    const char* answers[] = {"0", "1279", "1280", "4294967295"};
    const DWORD expected[] = {0, 1279, 1280, 0xFFFFFFFF};
    for (int i = 0; i < 4; ++i) {
        SetEnvironmentVariableA("GI_TEST_DXVER", answers[i]);
        // The library stays loaded through the loop, so this passes only if the variable is read
        // again on each call.
        CHECK(version(0) == expected[i]);
    }
    SetEnvironmentVariableA("GI_TEST_DXVER", nullptr);
}
