// GETINFO.dll: what the shipped library measures on this machine, how it rounds, the path
// without DirectDraw, and the answers of its test build.
#include <doctest/doctest.h>
#include <windows.h>
#include <climits>
#include <cstring>
#include <string>

#include "library_run.h"
#include "physical_memory.h"
#include "processor_speed.h"
#include "test_util.h"
#include "video_memory.h"

namespace {

typedef int(WINAPI* SpeedFunction)();
typedef void(WINAPI* TextFunction)(char*);

const unsigned long long kMB = 1024 * 1024;

// Calls a text function with a buffer of 260 bytes inside guard bytes; the text, and whether
// it ended within the 260 bytes without touching the guards.
std::string CallText(TextFunction function, bool* inBounds)
{
    char buffer[300];
    memset(buffer, '#', sizeof buffer);
    function(buffer + 20);
    bool guardsKept = true;
    for (int i = 0; i < 20; ++i) guardsKept = guardsKept && buffer[i] == '#' && buffer[280 + i] == '#';
    *inBounds = guardsKept && memchr(buffer + 20, 0, 260) != nullptr;
    return *inBounds ? std::string(buffer + 20) : std::string();
}

bool IsDecimal(const std::string& text)
{
    if (text.empty() || text.size() > 10) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

struct MemoryStatusEx {
    DWORD length, load;
    unsigned long long totalPhys, availPhys, totalPageFile, availPageFile, totalVirtual, availVirtual, availExtended;
};

// What the system reports as physical memory, read here the same way a user's tool would.
unsigned long long ReportedPhysicalBytes()
{
    typedef BOOL(WINAPI * StatusEx)(MemoryStatusEx*);
    StatusEx statusEx = (StatusEx)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "GlobalMemoryStatusEx");
    MemoryStatusEx status = {};
    status.length = sizeof status;
    REQUIRE((statusEx != nullptr));
    REQUIRE(statusEx(&status));
    return status.totalPhys;
}

}  // namespace

TEST_CASE("the shipped GETINFO.dll measures the processor, the memory and the video memory of this machine")
{
    LoadedLibrary library("getinfo/GETINFO.dll");
    REQUIRE(library.module != nullptr);
    SpeedFunction speed = (SpeedFunction)(void*)library.Function("GetProcessorSpeed");
    TextFunction memory = (TextFunction)(void*)library.Function("GetMemory");
    TextFunction video = (TextFunction)(void*)library.Function("FindVideoMemory");
    REQUIRE((speed != nullptr));
    REQUIRE((memory != nullptr));
    REQUIRE((video != nullptr));

    // Any processor Wine runs on here has the counter; two measurements agree closely.
    int first = speed(), second = speed();
    MESSAGE("processor: " << first << " MHz, then " << second << " MHz");
    CHECK(first >= 100);
    CHECK(first <= 20000);
    CHECK(abs(first - second) * 100 <= first * 2);

    bool inBounds = false;
    std::string memoryText = CallText(memory, &inBounds);
    CHECK(inBounds);
    MESSAGE("memory: " << memoryText << " MB");
    REQUIRE(IsDecimal(memoryText));
    // Never less than the system reports, at most one 4 MB step more, counted beyond 4 GB.
    unsigned long long reported = ReportedPhysicalBytes();
    long long megabytes = atoll(memoryText.c_str());
    CHECK(megabytes % 4 == 0);
    CHECK((unsigned long long)megabytes * kMB >= reported);
    CHECK((unsigned long long)megabytes * kMB < reported + 4 * kMB);

    std::string videoText = CallText(video, &inBounds);
    CHECK(inBounds);
    MESSAGE("video memory: " << videoText);
    // Wine's DirectDraw reports the memory of its display adapter.
    REQUIRE(IsDecimal(videoText));
    CHECK(atoi(videoText.c_str()) >= 1);
}

TEST_CASE("without DirectDraw the video memory is Not Detected and the rest still measures")
{
    LibraryAnswers plain = RunProbe("getinfo/GETINFO.dll", "dxver/dxver.dll", {});
    REQUIRE(plain.exitCode == 0);
    CHECK(IsDecimal(plain.video));

    LibraryAnswers withoutDirectDraw = RunProbe("getinfo/GETINFO.dll", "dxver/dxver.dll", {"ddraw"});
    REQUIRE(withoutDirectDraw.exitCode == 0);
    CHECK(withoutDirectDraw.video == "Not Detected");
    CHECK(withoutDirectDraw.memory == plain.memory);
    CHECK(withoutDirectDraw.mhz >= 100);
}

TEST_CASE("physical memory is rounded up to the next 4 MB step, so what the system keeps back does not count")
{
    struct Case {
        unsigned long long bytes;
        int megabytes;
    };
    const Case cases[] = {
        {0, 0},
        {1, 4},
        {16 * kMB - 300 * 1024, 16},   // a 16 MB machine whose system keeps back 300 KB
        {15 * kMB, 16},                // ... or a whole megabyte (a memory hole at 15 MB)
        {13 * kMB, 16},
        {16 * kMB, 16},
        {16 * kMB + 1, 20},
        {56 * kMB, 56},                // 64 MB with 8 MB given to a graphics chip
        {4096 * kMB - 1, 4096},
        {24ull * 1024 * kMB, 24576},   // beyond what 32 bits can count
        {~0ull, INT_MAX},
    };
    for (const Case& c : cases) {
        CAPTURE(c.bytes);
        CHECK(MegabytesOfMemory(c.bytes) == c.megabytes);
    }
}

TEST_CASE("video memory is rounded up to whole megabytes, so a small card still has some")
{
    struct Case {
        unsigned long bytes;
        int megabytes;
    };
    const Case cases[] = {
        {0, 0}, {1, 1}, {600 * 1024, 1}, {1024 * 1024, 1}, {1024 * 1024 + 1, 2}, {2621440, 3}, {0xFFFFFFFFul, 4096},
    };
    for (const Case& c : cases) {
        CAPTURE(c.bytes);
        CHECK(MegabytesOfVideoMemory(c.bytes) == c.megabytes);
    }
}

TEST_CASE("processor speed is the nearest whole MHz of the cycles counted in the interval")
{
    struct Case {
        double cycles, seconds;
        int megahertz;
    };
    const Case cases[] = {
        {90e6, 1, 90},
        {89.6e6, 1, 90},     // a 90 MHz part measured a little slow still says 90
        {89.4e6, 1, 89},
        {166.67e6, 1, 167},
        {4.5e6, 0.05, 90},   // 50 ms
        {1e6, 0, 0},
        {1e6, -1, 0},
        {0, 1, 0},
        {-5, 1, 0},
        {1e18, 1, INT_MAX},
    };
    for (const Case& c : cases) {
        CAPTURE(c.cycles);
        CAPTURE(c.seconds);
        CHECK(MegahertzFromCounts(c.cycles, c.seconds) == c.megahertz);
    }
}

TEST_CASE("a processor without CPUID or without the counter gets 0 and runs no counter instruction")
{
    ProcessorFeatures here = DetectProcessorFeatures();
    CHECK(here.hasCpuid == 1);
    CHECK(here.hasTimeStampCounter == 1);

    const ProcessorFeatures noCpuid = {0, 0}, noCounter = {1, 0}, inconsistent = {0, 1};
    CHECK(MeasureProcessorSpeed(noCpuid) == 0);
    CHECK(MeasureProcessorSpeed(noCounter) == 0);
    CHECK(MeasureProcessorSpeed(inconsistent) == 0);
    int measured = MeasureProcessorSpeed(here);
    CHECK(measured >= 100);
}

TEST_CASE("the test build answers what the environment says, and passes everything when it says nothing")
{
    LoadedLibrary library("getinfo/test/GETINFO.dll");
    REQUIRE(library.module != nullptr);
    SpeedFunction speed = (SpeedFunction)(void*)library.Function("GetProcessorSpeed");
    TextFunction memory = (TextFunction)(void*)library.Function("GetMemory");
    TextFunction video = (TextFunction)(void*)library.Function("FindVideoMemory");
    REQUIRE((speed != nullptr));
    REQUIRE((memory != nullptr));
    REQUIRE((video != nullptr));
    bool inBounds = false;

    SetEnvironmentVariableA("GI_TEST_CPU_MHZ", nullptr);
    SetEnvironmentVariableA("GI_TEST_MEMORY", nullptr);
    SetEnvironmentVariableA("GI_TEST_VIDEO_MEMORY", nullptr);
    CHECK(speed() == INT_MAX);
    CHECK(CallText(memory, &inBounds) == "2147483647");
    CHECK(CallText(video, &inBounds) == "2147483647");

    // Read at every call: a test changes the answers between pages.
    SetEnvironmentVariableA("GI_TEST_CPU_MHZ", "89");
    SetEnvironmentVariableA("GI_TEST_MEMORY", "nOT dETECTED");
    SetEnvironmentVariableA("GI_TEST_VIDEO_MEMORY", "0");
    CHECK(speed() == 89);
    CHECK(CallText(memory, &inBounds) == "nOT dETECTED");
    CHECK(CallText(video, &inBounds) == "0");
    SetEnvironmentVariableA("GI_TEST_CPU_MHZ", "-5");
    CHECK(speed() == -5);

    // An answer too long for the buffer is not one: the default comes back, within 260 bytes.
    SetEnvironmentVariableA("GI_TEST_MEMORY", std::string(400, '7').c_str());
    CHECK(CallText(memory, &inBounds) == "2147483647");
    CHECK(inBounds);

    SetEnvironmentVariableA("GI_TEST_CPU_MHZ", nullptr);
    SetEnvironmentVariableA("GI_TEST_MEMORY", nullptr);
    SetEnvironmentVariableA("GI_TEST_VIDEO_MEMORY", nullptr);
}
