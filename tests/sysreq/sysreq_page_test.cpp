// The system requirements page: each test failing alone and together (the list and its
// order), everything passing (never shown), the requirements read as numbers, "Not Detected"
// in any letter case, and the page itself (texts, fonts, focus, placement, its three ends).
#include <doctest/doctest.h>
#include <windows.h>
#include <string>

#include "early_measures.h"
#include "gui_driver.h"
#include "sysreq_fixture.h"
#include "test_util.h"

namespace {

// Sets up the requirements page with chosen strings and library answers, opens it, and checks what
// it listed and the code it ended with. PrepareSetup supplies the strings, requirements included,
// SetLibraryAnswer the measured values, and OpenSysReq then opens the page, presses one button and
// hands back a SysReqView. The answers stay in force from one opening to the next, so they are set
// before the page opens and put back to null at the end of a test case.
struct RequirementCase {
    const char* what;
    LibraryAnswer answer;
    const char* cpuRequirement;
    const char* ramRequirement;
    const char* list;   // null: the page is never shown
};

}  // namespace

TEST_CASE("the page lists the failing tests in order and closes by itself when all pass")
{
    // The rows sit on the edges of each comparison: 90 against 90 passes and 89 fails. "  +90 MHz"
    // counts as 90, so 89 still fails, while "" and "fast" count as 0, so a measured 0 passes. The
    // -5 against 0 must fail; compared unsigned it would be a huge number and pass. "Not Detected"
    // passes only as the whole text, since one more character makes it a non-number that fails.
    const RequirementCase cases[] = {
        {"nothing set: the test library passes all", {nullptr, nullptr, nullptr}, "90", "16", nullptr},
        {"exactly the requirements", {"90", "16", "1"}, "90", "16", nullptr},
        {"processor too slow", {"89", "16", "1"}, "90", "16", "CPU error text\n"},
        {"processor compared signed", {"-5", "16", "1"}, "0", "16", "CPU error text\n"},
        {"empty processor requirement is 0", {"0", "16", "1"}, "", "16", nullptr},
        {"non-numeric processor requirement is 0", {"0", "16", "1"}, "fast", "16", nullptr},
        {"requirement with blanks, sign and a tail", {"89", "16", "1"}, "  +90 MHz", "16", "CPU error text\n"},
        {"memory too small", {"90", "15", "1"}, "90", "16", "RAM error text\n"},
        {"memory not a number", {"90", "abc", "1"}, "90", "16", "RAM error text\n"},
        {"memory Not Detected", {"90", "Not Detected", "1"}, "90", "16", nullptr},
        {"memory NOT DETECTED", {"90", "NOT DETECTED", "1"}, "90", "16", nullptr},
        {"memory not detected", {"90", "not detected", "1"}, "90", "16", nullptr},
        {"memory Not Detected with more", {"90", "Not Detected!", "1"}, "90", "16", "RAM error text\n"},
        {"no video memory", {"90", "16", "0"}, "90", "16", "VRAM error text\n"},
        {"negative video memory", {"90", "16", "-1"}, "90", "16", "VRAM error text\n"},
        {"video memory not a number", {"90", "16", "none"}, "90", "16", "VRAM error text\n"},
        {"video memory nOt DeTeCtEd", {"90", "16", "nOt DeTeCtEd"}, "90", "16", nullptr},
        {"memory and video", {"90", "8", "0"}, "90", "16", "RAM error text\nVRAM error text\n"},
        {"three at once, in order", {"1", "1", "0"}, "90", "16", "CPU error text\nRAM error text\nVRAM error text\n"},
    };
    for (const RequirementCase& c : cases) {
        INFO(c.what);
        PrepareSetup({{"szCPUSpeedReq", c.cpuRequirement}, {"szRAMReq", c.ramRequirement}});
        SetLibraryAnswer(c.answer);
        SysReqView view = OpenSysReq(1013);
        // Checked before the split on c.list because both outcomes give 1013: a page that is never
        // shown returns the same code as Ignore.
        CHECK(view.result == 1013);
        if (!c.list) {
            CHECK_FALSE(view.shown);
            continue;
        }
        REQUIRE(view.shown);
        CHECK(view.list == c.list);
    }
    SetLibraryAnswer({nullptr, nullptr, nullptr});
}

TEST_CASE("the page shows its texts in the dialog font, the list in its own, Ignore focused, Escape ignored")
{
    // The default texts centre the page, so only these overrides can bring it to the corner
    // checked below.
    PrepareSetup({{"szDLG_xPercent", "100"}, {"szDLG_yPercent", "100"}});
    // 10 is below the default 90 MHz and the unset answers pass, so the page appears with exactly
    // one line.
    SetLibraryAnswer({"10", nullptr, nullptr});
    SysReqView view = OpenSysReq(1013);
    SetLibraryAnswer({nullptr, nullptr, nullptr});
    REQUIRE(view.shown);
    CHECK(view.title == "System requirements title");
    CHECK(view.problem == "Problems found text");
    CHECK(view.list == "CPU error text\n");
    CHECK(view.back == "Back label");
    CHECK(view.cancel == "Cancel label");
    CHECK(view.ignore == "Ignore label");
    CHECK(view.dialogFont);
    CHECK(view.listOwnFont);
    CHECK(view.ignoreFocused);
    CHECK(view.escapeKept);
    // Placed by szDLG_xPercent and szDLG_yPercent: 100 and 100 is the bottom right corner.
    RECT screen = testutil::WindowRect(GetDesktopWindow());
    CHECK(view.rect.right == screen.right);
    CHECK(view.rect.bottom == screen.bottom);
}

TEST_CASE("Back, Cancel, Ignore and the Enter key end the page with their codes")
{
    PrepareSetup();
    // One test has to fail, or there would be no page to press a button on.
    SetLibraryAnswer({"10", nullptr, nullptr});
    const struct {
        int press;
        // A press of 0 stands for the Enter key, which must end the page with the code of Ignore,
        // the focused button.
        INT_PTR result;
    } ends[] = {{1008, 1008}, {1009, 1009}, {1013, 1013}, {0, 1013}};
    for (const auto& end : ends) {
        CAPTURE(end.press);
        SysReqView view = OpenSysReq(end.press);
        CHECK(view.shown);
        CHECK(view.result == end.result);
    }
    SetLibraryAnswer({nullptr, nullptr, nullptr});
}

TEST_CASE("the measurements setup starts at its start serve the first visit; later visits measure anew")
{
    PrepareSetup();
    // A slow processor and no video memory when setup starts (the library answers at its call).
    SetLibraryAnswer({"10", nullptr, "0"});
    StartEarlyMeasures();
    // Memory was left unset and passes, so its line is missing between the other two.
    CHECK(OpenSysReq(1008).list == "CPU error text\nVRAM error text\n");
    // By the next visit everything passes, and the page sees it.
    SetLibraryAnswer({nullptr, nullptr, nullptr});
    // Results kept from the first visit would still list two failures here.
    CHECK_FALSE(OpenSysReq(1008).shown);
    SetLibraryAnswer({"10", nullptr, nullptr});
    // Failing again after a pass shows that the passing result is not kept either.
    CHECK(OpenSysReq(1008).list == "CPU error text\n");
    SetLibraryAnswer({nullptr, nullptr, nullptr});
}

TEST_CASE("the tests run again at every visit: the same page shows what the library answers now")
{
    PrepareSetup();
    SetLibraryAnswer({"10", nullptr, nullptr});
    CHECK(OpenSysReq(1008).list == "CPU error text\n");
    SetLibraryAnswer({nullptr, "4", nullptr});
    // Memory of 4 is below the default 16. The processor line of the visit before must be gone, so
    // the list is built from empty each time.
    CHECK(OpenSysReq(1008).list == "RAM error text\n");
    SetLibraryAnswer({nullptr, nullptr, nullptr});
    CHECK_FALSE(OpenSysReq(1008).shown);
}

TEST_SUITE("win32s")
{
    TEST_CASE("under Win32s the operating system test fails, listed before the others")
    {
        OSVERSIONINFOA version = {};
        // GetVersionExA fails unless the structure's size is filled in first.
        version.dwOSVersionInfoSize = sizeof version;
        REQUIRE(GetVersionExA(&version));
        // The suite only makes sense where Windows reports the Win32s platform; anywhere else it
        // stops here.
        REQUIRE(version.dwPlatformId == VER_PLATFORM_WIN32s);

        PrepareSetup();
        // With every library answer passing, the one line left can come only from the operating
        // system test.
        SetLibraryAnswer({nullptr, nullptr, nullptr});
        SysReqView alone = OpenSysReq(1009);
        REQUIRE(alone.shown);
        CHECK(alone.list == "OS error text\n");
        CHECK(alone.result == 1009);

        SetLibraryAnswer({"10", nullptr, "0"});
        SysReqView more = OpenSysReq(1013);
        // Memory passes and adds no line; the others keep their order behind the operating
        // system's.
        CHECK(more.list == "OS error text\nCPU error text\nVRAM error text\n");
        SetLibraryAnswer({nullptr, nullptr, nullptr});
    }
}
