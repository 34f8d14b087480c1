// The background window through its real code and resources: its class, colour and picture
// read back from the screen (this program runs on a 640 x 480 X server of its own), the
// synchronous picture switch, palette mode on an 8-bit palette screen (test suite "palette",
// run on such a server), the dialog font, and setup.exe's own background behind its Welcome page.
#include <doctest/doctest.h>
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

#include "background_window.h"
#include "bitmap_fixtures.h"
#include "gui_driver.h"
#include "scramble_table.h"
#include "screen_reader.h"
#include "setup_medium.h"
#include "setup_strings.h"
#include "test_util.h"
#include "wizard_state.h"

using bgtest::BitmapFixture;
using bgtest::Snapshot;

namespace {

// Placements expected further down, such as 270 for a centred 100-pixel picture, are worked out
// from this size, and the window is expected to cover it exactly. A server of another size stops
// the cases that call RequireScreenSize.
const int kScreenWidth = 640, kScreenHeight = 480;

std::string Folder()
{
    // The static is set on the first call, so FreshDir runs once and later cases share the folder.
    // Files written by one case are still there for the next.
    static std::string dir = testutil::FreshDir("background");
    return dir;
}

std::string PictureFile(const std::string& name, const BitmapFixture& fixture)
{
    std::string path = Folder() + "\\" + name;
    // The file is written again on every call, so a name used by several cases holds the fixture
    // of the latest call.
    testutil::WriteFile(path, bgtest::BitmapFile(fixture));
    return path;
}

std::string MissingFile(const std::string& name)
{
    std::string path = Folder() + "\\" + name;
    // The folder is shared by the whole run, so a file of this name could be left from elsewhere.
    // The result is ignored because the file is normally not there.
    DeleteFileA(path.c_str());
    return path;
}

// A picture whose every pixel has its own colour index, so that any shift shows.
BitmapFixture Pattern(int width, int height)
{
    BitmapFixture s;
    s.width = width;
    s.height = height;
    // One pixel to the right raises the index by 1 and one row down by 7, wrapping after 255:
    // (0,0) has 1, (1,0) has 2, (0,1) has 8. Index 0 is not used, so a pixel that was never filled
    // in does not pass as part of the pattern's indexes.
    s.pixel = [](int x, int y) { return 1 + (x + 7 * y) % 255; };
    return s;
}

// The setup strings the window reads; every window gets a class name of its own.
struct Look {
    // The defaults give dark blue with a centred, unshifted picture, so a case sets just the
    // entries it is about. The expected RGB(0, 0, 128) in many cases below is this value.
    const char* bkColor = "0,0,128";
    std::string bmp, eregBmp;
    const char* xPercent = "50";
    const char* yPercent = "50";
    const char* xRel = "0";
    const char* yRel = "0";
};

// The strings the window reads must outlive the Look they came from, because they are read again
// at later paints. Each copy is therefore a heap block of its own, and nothing in this file frees
// it.
char* Copy(const char* text) { return text ? _strdup(text) : nullptr; }

// Must run before CreateMainWindow, which takes its colour and picture names from these strings.
// Null entries stay null, while an empty bmp or eregBmp becomes an empty string.
void ApplyLook(const Look& look)
{
    szBkColor = Copy(look.bkColor);
    szBMP = Copy(look.bmp.c_str());
    szEregBMP = Copy(look.eregBmp.c_str());
    szBMP_xPercent = Copy(look.xPercent);
    szBMP_yPercent = Copy(look.yPercent);
    szBMP_xRel = Copy(look.xRel);
    szBMP_yRel = Copy(look.yRel);
}

// Kept outside OpenBackground so that a case can build the expected class name and title from it
// after the window is open.
std::string g_appName;

HWND OpenBackground(const Look& look)
{
    static int count = 0;
    g_hInstance = GetModuleHandleA(nullptr);
    // A class name can be registered once per process, and the class keeps the brush it was
    // registered with. The counter gives each window a new class, without which the second colour
    // of the colour test could not get its own brush.
    g_appName = "Background Test " + std::to_string(++count);
    szAppName = Copy(g_appName.c_str());
    ApplyLook(look);
    // The previous window's picture must not carry over into this one. After creation the cases
    // expect g_pictureMain here.
    g_currentPicture = nullptr;
    HWND window = CreateMainWindow(g_hInstance);
    REQUIRE(window != nullptr);
    return window;
}

void CloseBackground(HWND window)
{
    // The device context belongs to the window, so it is given back while the window still exists.
    // The wait afterwards keeps the closed window out of the next case's screen capture.
    ReleaseDC(window, g_hdcMain);
    DestroyWindow(window);
    bgtest::LetScreenSettle();
}

void RequireScreenSize()
{
    // REQUIRE ends the case at once. On another screen size every placement would be off, and the
    // mismatch lists would hide the real cause.
    REQUIRE(GetSystemMetrics(SM_CXSCREEN) == kScreenWidth);
    REQUIRE(GetSystemMetrics(SM_CYSCREEN) == kScreenHeight);
}

struct Placement {
    const BitmapFixture* picture;   // null: only the colour
    int x, y;                    // the picture's corner in client coordinates
};

COLORREF Expected(const Placement& p, COLORREF background, int cx, int cy)
{
    if (!p.picture) return background;
    // The difference is taken in 64 bits because a corner may be as far out as INT_MAX. With a 100
    // x 60 picture at (270, 210), client point (369, 269) is picture pixel (99, 59), and (370,
    // 210) is already background.
    long long px = (long long)cx - p.x, py = (long long)cy - p.y;
    // A bitmap with a negative height stores its rows from the top down. The area it covers is the
    // same, so the absolute value is used.
    int h = p.picture->height < 0 ? -p.picture->height : p.picture->height;
    if (px < 0 || py < 0 || px >= p.picture->width || py >= h) return background;
    return bgtest::ExpectedColour(*p.picture, (int)px, (int)py);
}

std::string Hex(COLORREF c)
{
    // The text is decimal, for example "0,0,128". The longest, "255,255,255", takes 12 bytes with
    // its NUL.
    char text[16];
    snprintf(text, sizeof text, "%d,%d,%d", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// Compares the client area, as a snapshot with the client origin at (originX, originY),
// with the colour and the placed picture: a grid over the whole area plus the picture's
// corners and the pixels just outside them. Points inside any of the skipped rectangles
// (client coordinates) are not looked at. Returns the first mismatches found.
std::string Mismatches(const Snapshot& shot, int originX, int originY, int clientW, int clientH, COLORREF background,
                       const Placement& p, const std::vector<RECT>& skipped = {})
{
    std::vector<POINT> points;
    // Steps of 13 and 17 keep the captures quick to compare: a full 640 x 480 area gives 38
    // columns by 37 rows, 1406 points. The last grid point is (629, 468), so the far corner is
    // added separately below.
    for (int y = 0; y < clientH; y += 13)
        for (int x = 0; x < clientW; x += 17) points.push_back({x, y});
    points.push_back({clientW - 1, clientH - 1});
    if (p.picture) {
        int w = p.picture->width, h = p.picture->height < 0 ? -p.picture->height : p.picture->height;
        // For a picture 100 wide the columns tried are -1, 0, 50, 99 and 100, so a picture
        // misplaced by a single pixel shows at its edges even where the grid misses it. The
        // offsets are 64-bit because a corner at INT_MAX plus the width would overflow an int;
        // points outside the client area are dropped before the cast to LONG.
        for (long long dx : {-1, 0, w / 2, w - 1, w})
            for (long long dy : {-1, 0, h / 2, h - 1, h})
                if (p.x + dx >= 0 && p.x + dx < clientW && p.y + dy >= 0 && p.y + dy < clientH)
                    points.push_back({(LONG)(p.x + dx), (LONG)(p.y + dy)});
    }
    std::string found;
    int count = 0;
    for (POINT pt : points) {
        // Grid and picture points are inside already. This drops the far corner of an empty client
        // area, which would be (-1, -1).
        if (pt.x < 0 || pt.y < 0 || pt.x >= clientW || pt.y >= clientH) continue;
        bool skip = false;
        // PtInRect counts the left and top edges as inside and the right and bottom ones as
        // outside, the same convention window rectangles use, so the pixels next to a skipped
        // dialog are still compared.
        for (const RECT& r : skipped) skip = skip || PtInRect(&r, pt);
        if (skip) continue;
        COLORREF want = Expected(p, background, pt.x, pt.y);
        COLORREF got = shot.At(originX + pt.x, originY + pt.y);
        // The counter goes up only for a wrong colour, because && stops earlier. The first five
        // points are spelled out and later ones just counted: eight wrong points give five
        // descriptions and then "8 points differ". An empty result means that every compared point
        // matched, which is why callers compare with "".
        if (got != want && ++count <= 5)
            found += "(" + std::to_string(pt.x) + "," + std::to_string(pt.y) + ") shows " + Hex(got) + ", expected " +
                     Hex(want) + "; ";
    }
    if (count > 5) found += std::to_string(count) + " points differ";
    return found;
}

RECT ClientRect(HWND window)
{
    RECT r;
    GetClientRect(window, &r);
    return r;
}

// What the screen shows of the window once Wine has passed its paints on.
std::string ScreenMismatches(HWND window, COLORREF background, const Placement& p)
{
    // The wait has to come before the capture, or the screen could still show the state before the
    // last paint. The client origin is converted because the window has a border, so client (0, 0)
    // need not be screen (0, 0).
    bgtest::LetScreenSettle();
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    RECT client = ClientRect(window);
    return Mismatches(bgtest::CaptureScreen(), origin.x, origin.y, client.right, client.bottom, background, p);
}

// What the window's own device context holds right now: paints that have happened, before
// any message is handled.
std::string ClientMismatches(HWND window, COLORREF background, const Placement& p)
{
    // There is deliberately no wait here: a paint that is merely queued has to show up as a
    // mismatch. The capture starts at the client origin, hence the offsets of 0.
    RECT client = ClientRect(window);
    return Mismatches(bgtest::CaptureClient(window), 0, 0, client.right, client.bottom, background, p);
}

bool InSystemPalette(COLORREF colour)
{
    HDC screen = GetDC(nullptr);
    PALETTEENTRY entries[256];
    // The count is 0 on a device without a palette, and the answer is then false. A colour must
    // match an entry exactly; the entry's flags are not compared.
    UINT count = GetSystemPaletteEntries(screen, 0, 256, entries);
    ReleaseDC(nullptr, screen);
    for (UINT i = 0; i < count; ++i)
        if (RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue) == colour) return true;
    return false;
}

std::string LogPath()
{
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    return std::string(windows) + "\\desktop\\bmperror.log";
}

}  // namespace

TEST_CASE("ParseColor takes the low 8 bits of three comma-separated numbers")
{
    struct ColourCase {
        const char* text;
        COLORREF colour;
    };
    // Each number is reduced to its low 8 bits: 300 - 256 = 44, -1 becomes 255 and 256 becomes 0.
    // An empty or missing number after enough commas reads as 0, while "200,100" with a single
    // comma loses even the numbers it has.
    const ColourCase cases[] = {
        {"0,0,128", RGB(0, 0, 128)},
        {"255,255,255,9", RGB(255, 255, 255)},   // what follows blue is ignored
        {"300,-1,256", RGB(44, 255, 0)},
        {" 12, +34,  56 blue", RGB(12, 34, 56)},
        {"1,,3", RGB(1, 0, 3)},
        {"7,8,", RGB(7, 8, 0)},
        {"0,0", RGB(0, 0, 0)},
        {"200,100", RGB(0, 0, 0)},   // fewer than two commas: black
        {"", RGB(0, 0, 0)},
        {nullptr, RGB(0, 0, 0)},
    };
    for (const ColourCase& c : cases) {
        // The text is wrapped in a std::string so that a failure shows the characters. The null
        // case is replaced first, since a std::string cannot be built from a null pointer.
        CAPTURE(std::string(c.text ? c.text : "(null)"));
        CHECK(ParseColor(c.text) == c.colour);
    }
}

TEST_CASE("the window is \"<szAppName> Setup Program\" over the whole screen with icon 102")
{
    RequireScreenSize();
    Look look;
    // With both pictures missing the window shows just its colour, so this case does not depend on
    // picture loading.
    look.bmp = MissingFile("none.bmp");
    look.eregBmp = MissingFile("none2.bmp");
    HWND window = OpenBackground(look);
    std::string name = g_appName + " Setup Program";
    char className[256] = "";
    GetClassNameA(window, className, sizeof className);
    CHECK(std::string(className) == name);
    CHECK(testutil::WindowText(window) == name);
    // Finding it by class and title together shows that both carry the name. A second setup or
    // another program can look the window up the same way.
    CHECK(FindWindowA(name.c_str(), name.c_str()) == window);

    CHECK(GetClassLongA(window, GCL_STYLE) == (CS_HREDRAW | CS_VREDRAW));
    HICON icon = LoadIconA(g_hInstance, MAKEINTRESOURCEA(102));
    REQUIRE(icon != nullptr);
    CHECK((HICON)GetClassLongPtrA(window, GCLP_HICON) == icon);
    CHECK((HCURSOR)GetClassLongPtrA(window, GCLP_HCURSOR) == LoadCursorA(nullptr, (LPCSTR)IDC_ARROW));
    CHECK(GetClassLongA(window, GCL_CBWNDEXTRA) == 0);
    CHECK(GetClassLongA(window, GCL_CBCLSEXTRA) == 0);
    CHECK(GetMenu(window) == nullptr);
    CHECK(GetParent(window) == nullptr);

    LONG style = GetWindowLongA(window, GWL_STYLE);
    CHECK((style & WS_POPUPWINDOW) == WS_POPUPWINDOW);
    // WS_CAPTION consists of WS_BORDER and WS_DLGFRAME, and the popup style above already brings
    // WS_BORDER. The whole mask must be compared; a test for any common bit would report a caption
    // that is not there.
    CHECK((style & WS_CAPTION) != WS_CAPTION);
    CHECK(IsWindowVisible(window));
    RECT r = testutil::WindowRect(window);
    CHECK(r.left == 0);
    CHECK(r.top == 0);
    CHECK(r.right == kScreenWidth);
    CHECK(r.bottom == kScreenHeight);
    CloseBackground(window);
}

TEST_CASE("szBkColor is the class brush and the colour painted over the whole window")
{
    RequireScreenSize();
    struct ColourCase {
        const char* text;
        COLORREF colour;
    };
    const ColourCase cases[] = {
        {"0,0,128", RGB(0, 0, 128)},
        {"", RGB(0, 0, 0)},
        {"0,0", RGB(0, 0, 0)},
        {"255,255,255,9", RGB(255, 255, 255)},
        {"300,-1,256", RGB(44, 255, 0)},
    };
    for (const ColourCase& c : cases) {
        CAPTURE(std::string(c.text));
        Look look;
        look.bkColor = c.text;
        look.bmp = MissingFile("none.bmp");
        look.eregBmp = MissingFile("none2.bmp");
        HWND window = OpenBackground(look);
        LOGBRUSH brush = {};
        // GetObject fills the structure only for a real brush handle. A class background given as
        // a system colour number would return 0 and stop here.
        REQUIRE(GetObjectA((HBRUSH)GetClassLongPtrA(window, GCLP_HBRBACKGROUND), sizeof brush, &brush) == sizeof brush);
        CHECK(brush.lbStyle == BS_SOLID);
        CHECK(brush.lbColor == c.colour);
        // The class brush alone does not prove what was painted, so the screen is compared too.
        CHECK(ScreenMismatches(window, c.colour, {nullptr, 0, 0}) == "");
        CloseBackground(window);
    }
}

TEST_CASE("the picture sits where the four entries put it, in the room the screen leaves")
{
    RequireScreenSize();
    BitmapFixture small = Pattern(100, 60);
    BitmapFixture large = Pattern(700, 520);   // larger than the screen both ways
    std::string smallFile = PictureFile("small.bmp", small), largeFile = PictureFile("large.bmp", large);
    struct PlaceCase {
        const char* name;
        const BitmapFixture* picture;
        const std::string* file;
        const char *xPercent, *yPercent, *xRel, *yRel;
        int x, y;   // the corner, from the window's right and bottom edges 640 and 480
    };
    // The corner is (640 - width) * percent / 100 + shift across, and the same with 480 and the
    // height down. For the small picture 540 * 50 / 100 gives 270 and 540 * 33 / 100 = 178.2 gives
    // 178; " 25abc" with " -5" gives 135 - 5 = 130. For the large one -60 * 33 / 100 = -19.8 gives
    // -19, where rounding down would give -20. INT_MAX stands for any corner beyond the right
    // edge: no picture pixel may then be visible.
    const PlaceCase cases[] = {
        {"centred", &small, &smallFile, "50", "50", "0", "0", 270, 210},
        {"top left corner", &small, &smallFile, "0", "0", "0", "0", 0, 0},
        {"20 pixels left of centre", &small, &smallFile, "50", "50", "-20", "0", 250, 210},
        {"shifted right and down", &small, &smallFile, "50", "50", "13", "15", 283, 225},
        {"bottom right corner, cut by the border", &small, &smallFile, "100", "100", "0", "0", 540, 420},
        {"a third: truncated", &small, &smallFile, "33", "33", "0", "0", 178, 138},
        {"entries read as decimal text", &small, &smallFile, " 25abc", "+10", " -5", "7x", 130, 49},
        {"empty entries count as 0", &small, &smallFile, "", "", "", "", 0, 0},
        {"shifted off the screen", &small, &smallFile, "50", "50", "700", "0", 970, 210},
        {"larger than the screen: centred and cut", &large, &largeFile, "50", "50", "0", "0", -30, -20},
        {"larger, a third: truncated toward zero", &large, &largeFile, "33", "33", "0", "0", -19, -13},
        {"larger, in the corner", &large, &largeFile, "0", "0", "0", "0", 0, 0},
        // 540 x 1073741829 is 2700 in 32-bit arithmetic: the picture must not come back at 27.
        {"a product beyond 32 bits", &small, &smallFile, "1073741829", "50", "0", "0", INT_MAX, 210},
        {"a shift beyond 32 bits", &small, &smallFile, "50", "50", "2147483647", "0", INT_MAX, 210},
    };
    for (const PlaceCase& c : cases) {
        CAPTURE(std::string(c.name));
        Look look;
        look.bmp = *c.file;
        look.eregBmp = MissingFile("none.bmp");
        look.xPercent = c.xPercent;
        look.yPercent = c.yPercent;
        look.xRel = c.xRel;
        look.yRel = c.yRel;
        // A new window for each row makes the first paint use that row's entries, with nothing
        // left of the picture before it.
        HWND window = OpenBackground(look);
        CHECK(ScreenMismatches(window, RGB(0, 0, 128), {c.picture, c.x, c.y}) == "");
        CloseBackground(window);
    }
}

TEST_CASE("the entries are read again at every paint")
{
    RequireScreenSize();
    BitmapFixture small = Pattern(100, 60);
    Look look;
    look.bmp = PictureFile("small.bmp", small);
    look.eregBmp = MissingFile("none.bmp");
    HWND window = OpenBackground(look);
    CHECK(ScreenMismatches(window, RGB(0, 0, 128), {&small, 270, 210}) == "");
    // The strings are exchanged behind the open window, without any call that tells it. Across, 0
    // percent gives 0; down, 210 - 200 gives 10.
    szBMP_xPercent = Copy("0");
    szBMP_yRel = Copy("-200");
    szBkColor = Copy("0,128,0");
    // FALSE asks for no background erase, so the new green has to come from the paint itself and
    // not from the class brush, which was made from the old colour.
    InvalidateRect(window, nullptr, FALSE);
    CHECK(ScreenMismatches(window, RGB(0, 128, 0), {&small, 0, 10}) == "");
    CloseBackground(window);
}

TEST_CASE("SetMainPicture paints the new picture before it returns")
{
    RequireScreenSize();
    BitmapFixture mainFixture = Pattern(100, 60);
    BitmapFixture eregFixture = Pattern(40, 20);   // smaller: the main picture must be painted over
    // A colour table of its own keeps the two pictures apart even where their indexes agree: index
    // 1 is (254, 11, 128) here.
    eregFixture.colour = [](int i) { return RGB(255 - i, (i * 11) & 0xFF, 128); };
    Look look;
    look.bmp = PictureFile("main.bmp", mainFixture);
    look.eregBmp = PictureFile("ereg.bmp", eregFixture);
    HWND window = OpenBackground(look);
    const COLORREF blue = RGB(0, 0, 128);
    // The centred registration picture covers 300 to 339 by 230 to 249, wholly inside the main
    // picture's 270 to 369 by 210 to 269. A switch that draws the new picture without the colour
    // around it leaves a visible rim of the old one.
    const Placement mainShown = {&mainFixture, 270, 210}, eregShown = {&eregFixture, 300, 230};
    REQUIRE(g_pictureMain != nullptr);
    REQUIRE(g_pictureEreg != nullptr);
    CHECK(g_currentPicture == g_pictureMain);
    CHECK(ScreenMismatches(window, blue, mainShown) == "");

    // The second round repeats the switches from a state that earlier switches have left, which a
    // single round would not cover.
    for (int round = 0; round < 2; ++round) {
        CAPTURE(round);
        SetMainPicture(window, g_pictureEreg, 1);
        CHECK(g_currentPicture == g_pictureEreg);
        // This check must come before the screen check. ScreenMismatches waits first, and after
        // that wait a paint that came too late would look the same as one made inside
        // SetMainPicture.
        CHECK(ClientMismatches(window, blue, eregShown) == "");
        CHECK(ScreenMismatches(window, blue, eregShown) == "");
        SetMainPicture(window, g_pictureMain, 1);
        CHECK(g_currentPicture == g_pictureMain);
        CHECK(ClientMismatches(window, blue, mainShown) == "");
        CHECK(ScreenMismatches(window, blue, mainShown) == "");
    }

    // A null picture changes nothing; without repaint the window shows the old one until
    // something else makes it paint.
    SetMainPicture(window, nullptr, 1);
    CHECK(g_currentPicture == g_pictureMain);
    SetMainPicture(window, g_pictureEreg, 0);
    CHECK(g_currentPicture == g_pictureEreg);
    // The current picture has changed but the window has not been told to paint, so the old
    // picture must still be on the screen. This separates the repaint argument from the switch
    // itself.
    CHECK(ScreenMismatches(window, blue, mainShown) == "");
    InvalidateRect(window, nullptr, FALSE);
    CHECK(ScreenMismatches(window, blue, eregShown) == "");
    CloseBackground(window);
}

TEST_CASE("pictures that cannot be loaded leave only the colour, each logged")
{
    RequireScreenSize();
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    // The log goes into this folder, so it has to exist; the call simply fails when it does. The
    // old log is then deleted because the whole text is compared below.
    CreateDirectoryA((std::string(windows) + "\\desktop").c_str(), nullptr);
    DeleteFileA(LogPath().c_str());
    BitmapFixture deep = Pattern(100, 60);
    // This file exists and can be opened but has the wrong depth, while the registration picture
    // is missing altogether: the two reasons for a failed load, one for each picture.
    deep.bitCount = 24;
    Look look;
    look.bmp = PictureFile("deep.bmp", deep);
    look.eregBmp = MissingFile("gone.bmp");
    HWND window = OpenBackground(look);
    CHECK(ScreenMismatches(window, RGB(0, 0, 128), {nullptr, 0, 0}) == "");
    SetMainPicture(window, g_pictureEreg, 1);
    CHECK(ScreenMismatches(window, RGB(0, 0, 128), {nullptr, 0, 0}) == "");
    // The exact text fixes the order, szBMP before szEregBMP, and that each failure is logged
    // once: neither the paints nor the picture switch above may add a line.
    CHECK(testutil::ReadFile(LogPath()) ==
          "LoadBitmap: " + look.bmp + " is not 8-bit.\r\nLoadBitmap: could not open file " + look.eregBmp + ".\r\n");
    CloseBackground(window);
}

TEST_CASE("on a true-colour screen there is no palette mode and no palette")
{
    HDC screen = GetDC(nullptr);
    // Both conditions count: 8 bits per pixel alone does not make a palette screen, the device
    // must also report RC_PALETTE. This case needs the opposite screen from the "palette" suite,
    // so it stops when run there.
    bool paletteScreen = GetDeviceCaps(screen, BITSPIXEL) == 8 && (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE);
    ReleaseDC(nullptr, screen);
    REQUIRE_FALSE(paletteScreen);
    Look look;
    look.bmp = PictureFile("small.bmp", Pattern(100, 60));
    look.eregBmp = PictureFile("small2.bmp", Pattern(40, 20));
    HWND window = OpenBackground(look);
    CHECK(g_paletteMode == 0);
    CHECK(g_pictureMain->palette == nullptr);
    CHECK(g_pictureEreg->palette == nullptr);
    // Activation repaints only in palette mode.
    ValidateRect(window, nullptr);
    // The update region was emptied just before, and SendMessage returns after the window has
    // handled the message. A region found afterwards could therefore be blamed on the activation.
    SendMessageA(window, WM_ACTIVATEAPP, TRUE, 0);
    CHECK_FALSE(GetUpdateRect(window, nullptr, FALSE));
    CloseBackground(window);
}

namespace {

struct FirstReport {
    bool found = false;
    LOGFONTA font = {};
};

int CALLBACK TakeFirst(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM param)
{
    FirstReport* first = (FirstReport*)param;
    first->found = true;
    first->font = *font;
    // Returning 0 ends the enumeration. Otherwise later styles of the family, such as bold, would
    // overwrite the first report.
    return 0;
}

// What the enumeration reports first for a family (the fonts installed decide it).
FirstReport FirstReportOf(HDC dc, const char* face)
{
    FirstReport first;
    // When no font has this face the callback does not run, and found stays false.
    EnumFontFamiliesA(dc, face, TakeFirst, (LPARAM)&first);
    return first;
}

}  // namespace

TEST_CASE("CreateSetupFont: the first family of the face, with the given size and a normal weight")
{
    HDC screen = GetDC(nullptr);
    struct FontCase {
        const char* face;
        int height, width;
    };
    // "DejaVu Sans Light" is reported with weight 200: the font must still be of weight 400.
    const FontCase found[] = {
        {"DejaVu Sans", 16, 7},
        {"DejaVu Sans", -11, 0},
        {"dejavu sans", 20, 9},   // face names match in any letter case
        {"DejaVu Sans Light", 16, 7},
    };
    for (const FontCase& c : found) {
        CAPTURE(std::string(c.face));
        CAPTURE(c.height);
        // The expected name, character set and pitch are asked of the system at run time, because
        // they depend on the installed fonts. Height, width and weight are checked against the
        // request instead.
        FirstReport first = FirstReportOf(screen, c.face);
        REQUIRE(first.found);   // the font packages of scripts/install-deps.sh
        HFONT font = CreateSetupFont(screen, c.face, c.height, c.width);
        REQUIRE(font != nullptr);
        LOGFONTA logFont = {};
        REQUIRE(GetObjectA(font, sizeof logFont, &logFont) == sizeof logFont);
        CHECK(logFont.lfHeight == c.height);
        CHECK(logFont.lfWidth == c.width);
        CHECK(logFont.lfWeight == FW_NORMAL);
        CHECK(std::string(logFont.lfFaceName) == first.font.lfFaceName);
        CHECK(logFont.lfCharSet == first.font.lfCharSet);
        CHECK(logFont.lfPitchAndFamily == first.font.lfPitchAndFamily);
        // The font the system gives for it is that face.
        HGDIOBJ previous = SelectObject(screen, font);
        char face[LF_FACESIZE] = "";
        GetTextFaceA(screen, sizeof face, face);
        // The earlier font goes back into the device context before DeleteObject, since a font
        // must not be deleted while it is selected.
        SelectObject(screen, previous);
        CHECK(_stricmp(face, c.face) == 0);
        DeleteObject(font);
    }
    // Guards the weight check above: if the system reported this face with a normal weight,
    // passing the reported weight through unchanged would go unnoticed.
    CHECK(FirstReportOf(screen, "DejaVu Sans Light").font.lfWeight != FW_NORMAL);
    CHECK(CreateSetupFont(screen, "No Such Face At All", 16, 7) == nullptr);
    CHECK(CreateSetupFont(screen, "", 16, 7) == nullptr);
    // EnumFontFamilies given a null name reports fonts of the various families. A null face must
    // therefore end in no font, not in whichever family came first.
    CHECK(CreateSetupFont(screen, nullptr, 16, 7) == nullptr);
    ReleaseDC(nullptr, screen);
}

// ---- setup.exe itself ----

namespace {

std::string Scrambled(std::string bytes)
{
    // The bytes are changed in place, in the function's own copy of the text, so the caller's
    // string stays readable.
    ScrambleBytes(reinterpret_cast<unsigned char*>(&bytes[0]), (unsigned)bytes.size(), g_scrambleTable);
    return bytes;
}

// A strings.dat with every name setup looks up: the given values, "value of <name>" for the rest.
std::string StringsFile(const std::vector<std::pair<std::string, std::string>>& values)
{
    std::string text;
    for (int i = 0; i < SETUP_STRING_COUNT; ++i) {
        std::string name = SetupStrings[i].name, value = "value of " + name;
        // A name that SetupStrings lists more than once is written once. The search includes the
        // "##" and the line end, so that "szBMP" is not taken as present because "szBMP_xPercent"
        // is.
        if (text.find("##" + name + "\r\n") != std::string::npos) continue;
        // When a name is given twice, the last value wins. A given name that SetupStrings does not
        // contain is never written to the file.
        for (const auto& v : values)
            if (v.first == name) value = v.second;
        text += "##" + name + "\r\n" + value + "\r\n";
    }
    return Scrambled(text);
}

}  // namespace

TEST_CASE("setup.exe shows its colour and picture behind the Welcome page")
{
    RequireScreenSize();
    std::string medium = testutil::FreshDir("background_medium");
    std::string setup = testutil::StageSetup(medium);
    BitmapFixture title = Pattern(120, 80);
    testutil::WriteFile(medium + "\\title.bmp", bgtest::BitmapFile(title));
    testutil::WriteFile(medium + "\\ereg.bmp", bgtest::BitmapFile(Pattern(30, 30)));
    testutil::WriteFile(medium + "\\strings.dat",
                        StringsFile({{"szAppName", "Harbor Background"},
                                     {"szInformation", "Background Welcome"},
                                     {"szBkColor", "0,128,0"},
                                     {"szBMP", "title.bmp"},
                                     {"szEregBMP", "ereg.bmp"},
                                     {"szBMP_xPercent", "50"},
                                     {"szBMP_yPercent", "35"},
                                     {"szBMP_xRel", "10"},
                                     {"szBMP_yRel", "-20"},
                                     {"szDLG_xPercent", "0"},
                                     {"szDLG_yPercent", "100"},
                                     {"szFontName", "Tahoma"},
                                     {"szFontHeight", "14"},
                                     {"szFontWidth", "6"}}));
    PROCESS_INFORMATION process;
    REQUIRE(testutil::StartStagedSetup(setup, medium, &process));
    HWND welcome = testutil::WaitForDialog(process.dwProcessId, "Background Welcome");
    // CHECK lets the case go on without the dialog, so the window's own checks still run. The
    // screen comparison further down is left out then, as it needs the dialog's rectangle.
    CHECK(welcome != nullptr);
    HWND window = FindWindowA("Harbor Background Setup Program", "Harbor Background Setup Program");
    REQUIRE(window != nullptr);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // The window was found by name alone, so this makes sure that it belongs to the setup started
    // here and not to another one.
    CHECK(owner == process.dwProcessId);
    // Another process's class gives its style but not its icon: the icon is looked up in the file.
    CHECK(GetClassLongA(window, GCL_STYLE) == (CS_HREDRAW | CS_VREDRAW));
    // Loaded as a data file, the program's resources can be searched without running any of its
    // code.
    HMODULE image = LoadLibraryExA(setup.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    REQUIRE(image != nullptr);
    CHECK(FindResourceA(image, MAKEINTRESOURCEA(102), (LPCSTR)RT_GROUP_ICON) != nullptr);
    FreeLibrary(image);
    if (welcome) {
        RECT dialog = testutil::WindowRect(welcome);
        POINT origin = {0, 0};
        ClientToScreen(window, &origin);
        // Mismatches expects skipped rectangles in client coordinates, while WindowRect gives the
        // dialog's place on the screen.
        OffsetRect(&dialog, -origin.x, -origin.y);
        RECT client = ClientRect(window);
        // x = (640 - 120) * 50 / 100 + 10, y = (480 - 80) * 35 / 100 - 20
        std::string differ;
        // Setup is another process, so its paints cannot be waited for directly. Up to 20 captures
        // are taken 100 ms apart, about two seconds of waiting; the first one that matches ends
        // the loop, and otherwise the last differences are reported.
        for (int attempt = 0; attempt < 20; ++attempt) {   // until setup has idled and shown its paint
            Sleep(100);
            differ = Mismatches(bgtest::CaptureScreen(), origin.x, origin.y, client.right, client.bottom, RGB(0, 128, 0),
                                {&title, 270, 120}, {dialog});
            if (differ.empty()) break;
        }
        CHECK(differ == "");
    }
    testutil::EndStagedSetup(&process);
}

// ---- palette mode (run on an 8-bit palette screen) ----

namespace {

// Eight colours of each table at indexes 1 to 8; the registration table's are one step off
// the title's, so a mapping to the title's palette would still look alike.
const COLORREF kTitleColours[8] = {RGB(200, 30, 30), RGB(30, 200, 30), RGB(30, 30, 200), RGB(200, 200, 30),
                                   RGB(200, 30, 200), RGB(30, 200, 200), RGB(90, 60, 30), RGB(60, 30, 90)};
// No component of kTitleColours is above 200, so adding 1 cannot wrap past 255: (200, 30, 30)
// becomes (201, 31, 31).
COLORREF Shifted(COLORREF c) { return RGB(GetRValue(c) + 1, GetGValue(c) + 1, GetBValue(c) + 1); }

BitmapFixture EightColours(bool shifted)
{
    BitmapFixture s;
    s.width = 80;
    s.height = 40;
    // Squares of 10 pixels run through the indexes 1 to 8: (0, 0) has 1, (70, 0) has 8 and (70,
    // 10) starts again at 1. Every colour therefore appears in the picture, and the other table
    // entries stay black.
    s.pixel = [](int x, int y) { return 1 + (x / 10 + y / 10) % 8; };
    if (shifted)
        s.colour = [](int i) { return i >= 1 && i <= 8 ? Shifted(kTitleColours[i - 1]) : RGB(0, 0, 0); };
    else
        s.colour = [](int i) { return i >= 1 && i <= 8 ? kTitleColours[i - 1] : RGB(0, 0, 0); };
    return s;
}

void RequirePaletteScreen()
{
    HDC screen = GetDC(nullptr);
    bool paletteScreen = GetDeviceCaps(screen, BITSPIXEL) == 8 && (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE);
    ReleaseDC(nullptr, screen);
    // The opposite of the true-colour case's condition: on any other screen the system palette
    // could not be read and the checks would say nothing about realizing it.
    REQUIRE(paletteScreen);
}

std::string MissingFromSystemPalette(const COLORREF* colours, bool shifted)
{
    std::string missing;
    for (int i = 0; i < 8; ++i) {
        COLORREF c = shifted ? Shifted(colours[i]) : colours[i];
        // Empty when all eight colours are in the system palette. It is not the reverse of
        // PresentInSystemPalette: with some colours there and some not, both return text, so a
        // case that wants none of them has to ask the other function.
        if (!InSystemPalette(c)) missing += Hex(c) + " ";
    }
    return missing;
}

std::string PresentInSystemPalette(const COLORREF* colours, bool shifted)
{
    std::string present;
    for (int i = 0; i < 8; ++i) {
        COLORREF c = shifted ? Shifted(colours[i]) : colours[i];
        if (InSystemPalette(c)) present += Hex(c) + " ";
    }
    return present;
}

}  // namespace

TEST_SUITE("palette")
{
    TEST_CASE("both pictures use the palette of szBMP's colour table")
    {
        RequirePaletteScreen();
        Look look;
        look.bmp = PictureFile("title8.bmp", EightColours(false));
        look.eregBmp = PictureFile("ereg8.bmp", EightColours(true));
        HWND window = OpenBackground(look);
        CHECK(g_paletteMode == 1);
        REQUIRE(g_pictureMain->palette != nullptr);
        // The same handle, not merely equal colours. The registration file's table is one step off
        // in each component, so a palette made from it would also fail the system palette checks
        // below.
        CHECK(g_pictureEreg->palette == g_pictureMain->palette);
        PALETTEENTRY entries[256];
        REQUIRE(GetPaletteEntries(g_pictureMain->palette, 0, 256, entries) == 256);
        // The entries must keep the positions of the file's colour table, because the picture's
        // pixels refer to them by index.
        for (int i = 1; i <= 8; ++i)
            CHECK(RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue) == kTitleColours[i - 1]);
        CHECK(GetCurrentObject(g_hdcMain, OBJ_PAL) == g_pictureMain->palette);

        // What the display realized: the title's colours, never the registration file's own.
        bgtest::LetScreenSettle();
        CHECK(MissingFromSystemPalette(kTitleColours, false) == "");
        CHECK(PresentInSystemPalette(kTitleColours, true) == "");
        // After the switch the registration picture is shown, yet the title's colours must stay
        // realized and the shifted ones must stay out.
        SetMainPicture(window, g_pictureEreg, 1);
        bgtest::LetScreenSettle();
        CHECK(MissingFromSystemPalette(kTitleColours, false) == "");
        CHECK(PresentInSystemPalette(kTitleColours, true) == "");
        CloseBackground(window);
    }

    TEST_CASE("without szBMP the registration picture brings its own palette")
    {
        RequirePaletteScreen();
        Look look;
        look.bmp = MissingFile("no_title.bmp");
        look.eregBmp = PictureFile("ereg8b.bmp", EightColours(true));
        HWND window = OpenBackground(look);
        CHECK(g_paletteMode == 1);
        CHECK(g_pictureMain->palette == nullptr);
        REQUIRE(g_pictureEreg->palette != nullptr);
        SetMainPicture(window, g_pictureEreg, 1);
        bgtest::LetScreenSettle();
        // The shifted colours are the registration file's own, so here they are the ones that must
        // have been realized.
        CHECK(MissingFromSystemPalette(kTitleColours, true) == "");
        CloseBackground(window);
    }

    TEST_CASE("in palette mode the picture is placed as on any screen")
    {
        RequirePaletteScreen();
        RequireScreenSize();
        // The 16 colours every palette display keeps, so the drawn pixels can be compared exactly.
        static const COLORREF kStatic[16] = {
            RGB(0, 0, 0),     RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0), RGB(0, 0, 128),   RGB(128, 0, 128),
            RGB(0, 128, 128), RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0),
            RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
        BitmapFixture picture = Pattern(90, 50);
        // Indexes 1 to 15 in blocks 3 pixels wide and 2 high leave out black, so an unpainted
        // black area cannot match the picture.
        picture.pixel = [](int x, int y) { return 1 + (x / 3 + y / 2) % 15; };
        picture.colour = [](int i) { return kStatic[i % 16]; };
        Look look;
        look.bmp = PictureFile("static8.bmp", picture);
        look.eregBmp = MissingFile("none.bmp");
        look.xRel = "-20";
        HWND window = OpenBackground(look);
        // Across, (640 - 90) * 50 / 100 - 20 = 255; down, (480 - 50) * 50 / 100 = 215.
        CHECK(ScreenMismatches(window, RGB(0, 0, 128), {&picture, 255, 215}) == "");
        CloseBackground(window);
    }

    TEST_CASE("activation makes the window paint again and realize szBMP's palette")
    {
        RequirePaletteScreen();
        Look look;
        look.bmp = PictureFile("title8.bmp", EightColours(false));
        look.eregBmp = MissingFile("none.bmp");
        HWND window = OpenBackground(look);
        bgtest::LetScreenSettle();
        REQUIRE(MissingFromSystemPalette(kTitleColours, false) == "");

        // Another window in front realizes a palette over the whole system palette, which takes
        // the title's colours away.
        struct {
            // LOGPALETTE declares room for a single entry. This structure has the same layout with
            // all 256 in place, so it can be passed by a cast.
            WORD version, count;
            PALETTEENTRY entries[256];
        } other = {0x300, 256, {}};
        // Blue is 255 in every entry and at most 200 in the title's colours, so none of these can
        // pass for one of them.
        for (int i = 0; i < 256; ++i) other.entries[i] = {(BYTE)i, (BYTE)(i / 2), 255, 0};
        HPALETTE otherPalette = CreatePalette((LOGPALETTE*)&other);
        HWND front = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr,
                                     g_hInstance, nullptr);
        // A palette selected with FALSE is realized as the foreground palette only for the window
        // in front, so this must come before SelectPalette.
        SetForegroundWindow(front);
        HDC frontDC = GetDC(front);
        SelectPalette(frontDC, otherPalette, FALSE);
        RealizePalette(frontDC);
        ReleaseDC(front, frontDC);
        DestroyWindow(front);
        // Confirms that the title's colours are really gone. Without this, the last check would
        // pass even if activation did nothing.
        REQUIRE(MissingFromSystemPalette(kTitleColours, false) != "");
        SetForegroundWindow(window);

        // Coming to the front may itself have left something to paint. Emptying the region after
        // SetForegroundWindow makes sure that what is found below comes from the message.
        ValidateRect(window, nullptr);
        SendMessageA(window, WM_ACTIVATEAPP, TRUE, 0);
        RECT update;
        CHECK(GetUpdateRect(window, &update, FALSE));
        CHECK(update.right > 0);
        bgtest::LetScreenSettle();   // the paint realizes the title's palette again
        CHECK(MissingFromSystemPalette(kTitleColours, false) == "");

        // The device context that held this palette was released with its window above, so the
        // palette is no longer selected anywhere and can be deleted.
        DeleteObject(otherPalette);
        CloseBackground(window);
    }
}
