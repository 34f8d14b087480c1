// The dialog font at the screen's logical DPI: szFontHeight and szFontWidth are pixels of a
// 96-DPI screen, and the pages grow with the DPI (their templates are in dialog units), so the
// font grows with them: the Welcome page's text fills its page at 144 DPI as it does at 96.
// setup.exe runs once at each setting (Wine reads LogPixels when a program starts); its page
// is read back from the screen, on an X server of the suite's own large enough for both.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>

#include "gui_driver.h"
#include "screen_reader.h"
#include "setup_ids.h"
#include "setup_medium.h"
#include "setup_strings_fixture.h"
#include "test_util.h"

namespace {

const char kDesktopKey[] = "Control Panel\\Desktop";

// Five lines of which the first is the longest: the text's height follows the font's line
// height and its width the font's character width, with no word wrapping to blur either.
const char kWelcomeText[] =
    "Welcome to the font scale test: a line that is the longest\r\nsecond line\r\nthird line\r\nfourth line\r\nlast";

struct PageLook {
    RECT dialog = {};
    RECT text = {};    // the text control 1004, on the screen
    RECT inked = {};   // the dark pixels inside it
    bool seen = false;

    double HeightFilled() const { return double(inked.bottom - inked.top) / (text.bottom - text.top); }
    double WidthFilled() const { return double(inked.right - inked.left) / (text.right - text.left); }
};

// The bounding box of the dark pixels (text drawn in black) inside the rectangle.
RECT DarkPixels(const bgtest::Snapshot& shot, const RECT& area)
{
    RECT box = {area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom && y < shot.height; ++y)
        for (int x = area.left; x < area.right && x < shot.width; ++x) {
            COLORREF c = shot.At(x, y);
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) >= 200) continue;
            if (x < box.left) box.left = x;
            if (x + 1 > box.right) box.right = x + 1;
            if (y < box.top) box.top = y;
            if (y + 1 > box.bottom) box.bottom = y + 1;
        }
    return box;
}

// setup.exe's Welcome page as it shows at that logical DPI.
PageLook WelcomeAt(const std::string& setup, const std::string& medium, DWORD dpi)
{
    testutil::RegSetDword(HKEY_CURRENT_USER, kDesktopKey, "LogPixels", dpi);
    PageLook look;
    PROCESS_INFORMATION process;
    REQUIRE(testutil::StartStagedSetup(setup, medium, &process));
    HWND welcome = testutil::WaitForDialog(process.dwProcessId, "Font Scale Welcome");
    HWND text = welcome ? GetDlgItem(welcome, IDC_MESSAGE_TEXT) : nullptr;
    if (text) {
        look.dialog = testutil::WindowRect(welcome);
        look.text = testutil::WindowRect(text);
        for (int attempt = 0; attempt < 30 && !look.seen; ++attempt) {   // until setup has shown its paint
            Sleep(100);
            look.inked = DarkPixels(bgtest::CaptureScreen(), look.text);
            look.seen = look.inked.right > look.inked.left && look.inked.bottom > look.inked.top;
        }
        Sleep(300);   // and once more when the paint has surely ended
        look.inked = DarkPixels(bgtest::CaptureScreen(), look.text);
    }
    testutil::EndStagedSetup(&process);
    return look;
}

// Within an eighth of the other (the fonts' sizes are whole pixels, and a bitmap font's steps
// make the dialogs grow by a little more or less than the DPI).
bool Close(double value, double other)
{
    return value > other * 0.875 && value < other * 1.125;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

TEST_SUITE("dpi")
{
    TEST_CASE("at 144 DPI the Welcome page's text fills its page as at 96")
    {
        std::string medium = testutil::FreshDir("font_scale_medium");
        std::string setup = testutil::StageSetup(medium);
        testutil::WriteFile(medium + "\\strings.dat",
                            testutil::SetupTableFile(testutil::AllSetupTexts({{"szAppName", "Font Scale"},
                                                                               {"szInformation", "Font Scale Welcome"},
                                                                               {"szWelcome", kWelcomeText},
                                                                               {"szBkColor", "255,255,255"},
                                                                               {"szDLG_xPercent", "50"},
                                                                               {"szDLG_yPercent", "50"},
                                                                               {"szFontName", "Tahoma"},
                                                                               {"szFontHeight", "14"},
                                                                               {"szFontWidth", "6"}})));
        PageLook at96 = WelcomeAt(setup, medium, 96);
        PageLook at144 = WelcomeAt(setup, medium, 144);
        testutil::RegSetDword(HKEY_CURRENT_USER, kDesktopKey, "LogPixels", 96);
        REQUIRE(at96.seen);
        REQUIRE(at144.seen);

        // The page grew with the DPI (its template is in dialog units)...
        CAPTURE(Width(at96.dialog));
        CAPTURE(Width(at144.dialog));
        CHECK(Width(at144.dialog) > Width(at96.dialog) * 13 / 10);
        CHECK(Height(at144.dialog) > Height(at96.dialog) * 13 / 10);
        // ...and its text with it: the share of the text control the text covers stays.
        CAPTURE(at96.HeightFilled());
        CAPTURE(at144.HeightFilled());
        CAPTURE(at96.WidthFilled());
        CAPTURE(at144.WidthFilled());
        CHECK(Close(at144.HeightFilled(), at96.HeightFilled()));
        CHECK(Close(at144.WidthFilled(), at96.WidthFilled()));
        // At 96 DPI the font is the table's own size: five lines of a 14-pixel font.
        CHECK(Height(at96.inked) > 4 * 12);
        CHECK(Height(at96.inked) < 5 * 18);
    }
}
