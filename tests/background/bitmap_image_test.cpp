// The bitmap loader and the palette builder on bitmap files made here: what loads and how it
// draws, the exact line each refused file leaves in the error log, and when no palette comes.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "bitmap_fixtures.h"
#include "bitmap_image.h"
#include "test_util.h"

using bgtest::BitmapFile;
using bgtest::BitmapFixture;

namespace {

// Filled by the first FixturePath call and shared by the cases after it, so a file name used twice
// means the same file on disk.
std::string g_dir;

std::string FixturePath(const std::string& name)
{
    if (g_dir.empty()) g_dir = testutil::FreshDir("bitmaps");
    return g_dir + "\\" + name;
}

std::string Fixture(const std::string& name, const std::string& bytes)
{
    std::string path = FixturePath(name);
    testutil::WriteFile(path, bytes);
    return path;
}

// The log lies below the Windows folder as the system reports it; its folder is made here, as
// the desktop folder of a Windows 95 or 98 installation would exist.
std::string LogPath()
{
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    // When the folder is already there the call fails and changes nothing, so its result is not
    // looked at.
    CreateDirectoryA((std::string(windows) + "\\desktop").c_str(), nullptr);
    return std::string(windows) + "\\desktop\\bmperror.log";
}

// Without a log file the deletion merely fails, so this can run before the first failure was ever
// logged.
void ClearLog() { DeleteFileA(LogPath().c_str()); }
// Goes through LogPath, so reading the log also creates the desktop folder if it was gone.
std::string LogText() { return testutil::ReadFile(LogPath()); }

// Overwrites four bytes in place, lowest byte first as the file format stores them; offset + 4
// must not pass the end of bytes.
void Patch32(std::string& bytes, size_t offset, unsigned value)
{
    for (int i = 0; i < 4; ++i) bytes[offset + i] = (char)((value >> (8 * i)) & 0xFF);
}

// A file whose header says width and height (and image size) without the pixels they need.
std::string HeaderSays(int width, int height, unsigned imageSize)
{
    std::string bytes = BitmapFile(BitmapFixture());
    // The information header starts at 14, with the width 4 bytes into it, the height 8 and the
    // image size 20: hence 18, 22 and 34. The 12 pixel bytes of the default 4 x 3 picture stay as
    // they are, whatever the header now claims.
    Patch32(bytes, 18, (unsigned)width);
    Patch32(bytes, 22, (unsigned)height);
    Patch32(bytes, 34, imageSize);
    return bytes;
}

// A 32-bit drawing surface filled with one colour, to draw loaded pictures on.
struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
    // Points into the memory of bitmap, so it is valid only until the destructor deletes that
    // bitmap.
    DWORD* bits;
    int width, height;

    Canvas(int w, int h, COLORREF fill) : width(w), height(h)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        // A negative height makes the rows top-down, which lets the fill and At find a pixel at y
        // * width + x.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* memory = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
        bits = (DWORD*)memory;
        dc = CreateCompatibleDC(nullptr);
        previous = SelectObject(dc, bitmap);
        // A COLORREF keeps red in its lowest byte, a 32-bit pixel keeps blue there, so red and
        // blue trade places: RGB(1, 2, 3) is 0x030201 and is stored as 0x010203. At turns them
        // back.
        for (int i = 0; i < w * h; ++i) bits[i] = RGB(GetBValue(fill), GetGValue(fill), GetRValue(fill));
    }
    ~Canvas()
    {
        // A bitmap still selected into a device context cannot be deleted, so the previous one
        // goes back in first.
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    COLORREF At(int x, int y) const
    {
        // GDI may hold drawing calls back in a batch; without the flush the memory could be read
        // before the picture has arrived in it.
        GdiFlush();
        DWORD v = bits[y * width + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
};

// The device context is fetched on the first call and kept for the rest of the run, so callers
// must not release it.
HDC ScreenDC()
{
    static HDC dc = GetDC(nullptr);
    return dc;
}

}  // namespace

// Each fixture differs from the default in one respect. The file is written, loaded and drawn on a
// larger canvas, and every canvas pixel is compared, so a shifted, flipped or skewed picture fails
// as surely as a wrong colour.
TEST_CASE("an accepted file loads with its size and draws every pixel where it belongs")
{
    struct GoodCase {
        const char* name;
        BitmapFixture fixture;
    };
    std::vector<GoodCase> cases;
    cases.push_back({"bottom-up rows", BitmapFixture()});
    {
        BitmapFixture s;
        s.height = -3;
        cases.push_back({"negative height: top-down rows", s});
    }
    {
        // Image size 0: the rows are read as 32 bytes each; the last row of the file is the top one.
        BitmapFixture s;
        s.width = 30;
        s.height = 5;
        s.statedImageSize = false;
        // Indices run from 1 to 1 + 29 + 30 * 4 = 150. No two pixels share one and none is 0, the
        // value of the two padding bytes, so rows taken as 30 bytes instead of 32 would show.
        s.pixel = [](int x, int y) { return 1 + x + 30 * y; };
        cases.push_back({"width 30, image size 0", s});
    }
    {
        BitmapFixture s;
        s.width = 5;
        s.height = 2;
        // The rows need 2 * 8 = 16 bytes and the header states 116. BitmapFile adds 100 filler
        // bytes of 0x7F, so a loader that reads the stated size finds them all in the file.
        s.imageSize = 2 * 8 + 100;   // more than the rows need: read, not used
        cases.push_back({"an image size beyond the rows", s});
    }
    {
        BitmapFixture s;
        s.headerSize = 124;   // the header is read as 40 bytes whatever this says
        cases.push_back({"a header size other than 40", s});
    }
    {
        BitmapFixture s;
        s.coloursUsed = 300;   // never more than the 256 colours read
        cases.push_back({"colours used above 256", s});
    }

    for (const GoodCase& c : cases) {
        std::string name = c.name;
        CAPTURE(name);
        ClearLog();
        // Each case overwrites the same file, which is why the bytes must be written before the
        // image loads.
        std::string path = Fixture("good.bmp", BitmapFile(c.fixture));
        CBitmapImage image(path.c_str());
        int loaded = image.LoadBitmap(ScreenDC());
        CAPTURE(LogText());
        REQUIRE(loaded == 1);
        CHECK(image.Width() == c.fixture.width);
        // A top-down file is reported with a positive height: -3 in the header is expected back as
        // 3.
        CHECK(image.Height() == (c.fixture.height < 0 ? -c.fixture.height : c.fixture.height));
        CHECK(image.MemoryDC() != nullptr);
        CHECK(LogText().empty());

        const COLORREF fill = RGB(1, 2, 3);
        // With the picture drawn at (2, 1), the extra size leaves a border of 2 columns on each
        // side, 1 row above and 2 below. The border must keep the fill colour, which reveals
        // drawing outside the picture.
        Canvas canvas(image.Width() + 4, image.Height() + 3, fill);
        REQUIRE(image.Draw(canvas.dc, 2, 1) == 1);
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x) {
                bool inside = x >= 2 && x < 2 + image.Width() && y >= 1 && y < 1 + image.Height();
                CAPTURE(x);
                CAPTURE(y);
                // REQUIRE rather than CHECK, so that a misplaced picture reports its first wrong
                // pixel and not hundreds.
                REQUIRE(canvas.At(x, y) == (inside ? bgtest::ExpectedColour(c.fixture, x - 2, y - 1) : fill));
            }
    }
}

// The file still holds all 12 pixel bytes; only the header says 4. Rows are stored bottom-up, so
// the first 4 bytes belong to y = 2 and the two rows above it must come out as index 0.
TEST_CASE("a stated image size smaller than the rows leaves the rest of the picture at colour 0")
{
    ClearLog();
    BitmapFixture s;
    s.imageSize = 4;   // only the bottom row of 4 x 3 is in the stated size
    std::string path = Fixture("short_size.bmp", BitmapFile(s));
    CBitmapImage image(path.c_str());
    REQUIRE(image.LoadBitmap(ScreenDC()) == 1);
    Canvas canvas(4, 3, RGB(1, 2, 3));
    REQUIRE(image.Draw(canvas.dc, 0, 0) == 1);
    for (int x = 0; x < 4; ++x) {
        CAPTURE(x);
        CHECK(canvas.At(x, 2) == bgtest::ExpectedColour(s, x, 2));
        // Row 1 has indices 3 to 6 in the file, so colour 0 here shows that its bytes were not
        // taken although they are present.
        CHECK(canvas.At(x, 1) == s.colour(0));
        CHECK(canvas.At(x, 0) == s.colour(0));
    }
}

TEST_CASE("every file the loader refuses leaves its own line in the log and draws nothing")
{
    // 1090 bytes long: the files cut short below are prefixes of this string, mostly ending one
    // byte before the part under test is complete.
    std::string good = BitmapFile(BitmapFixture());
    BitmapFixture deep;
    deep.bitCount = 24;
    BitmapFixture rle;
    rle.compression = BI_RLE8;
    BitmapFixture wide;
    wide.width = 30;
    wide.height = 5;
    wide.statedImageSize = false;
    std::string notBM = good;
    notBM[0] = 'X';

    // One refused file: whether it is there at all, its bytes, the log line it must cause and the
    // size the object reports after the refusal.
    struct BadCase {
        const char* file;
        bool exists;
        std::string bytes;
        const char* message;   // %s: the file name
        int width, height;     // what the object holds afterwards
    };
    // The rows follow the order in which loading gets further. Up to the compression check the
    // object still reports 0 x 0; from the colour table on it holds the header's size, though
    // loading failed. The size limit lies at 64 MB: 60 MB passes it and fails on reading, one byte
    // above 64 MB is refused earlier. In row_overflow the width rounds up to 0x40000004, and 4
    // such rows make 0x100000010 bytes, which 32 bits would cut to 16. In min_height, 0x80000000
    // has no positive int, so 0x7FFFFFFF is expected.
    const BadCase cases[] = {
        {"missing.bmp", false, "", "LoadBitmap: could not open file %s.\n", 0, 0},
        {"short_file_header.bmp", true, good.substr(0, 10), "LoadBitmap: could not read BITMAPFILEHEADER from %s.\n", 0, 0},
        {"not_bm.bmp", true, notBM, "LoadBitmap: could not find 'BM' in the header of %s.\n", 0, 0},
        {"short_info_header.bmp", true, good.substr(0, 14 + 39), "LoadBitmap: could not read BITMAPINFOHEADER from %s.\n", 0, 0},
        {"deep.bmp", true, BitmapFile(deep), "LoadBitmap: %s is not 8-bit.\n", 0, 0},
        {"rle.bmp", true, BitmapFile(rle), "LoadBitmap: %s is compressed ( not windows RGB-encoded ).\n", 0, 0},
        {"short_table.bmp", true, good.substr(0, 54 + 1023), "LoadBitmap: could not read the 256-color palette from %s.\n", 4, 3},
        {"short_pixels.bmp", true, good.substr(0, good.size() - 1), "LoadBitmap: could not read bits from %s.\n", 4, 3},
        {"short_wide.bmp", true, BitmapFile(wide).substr(0, 1078 + 5 * 32 - 1), "LoadBitmap: could not read bits from %s.\n", 30, 5},
        // A stated size the file cannot hold, within the limit: refused before any allocation.
        {"size_beyond_file.bmp", true, HeaderSays(4, 3, 60u * 1024 * 1024), "LoadBitmap: could not read bits from %s.\n", 4, 3},
        // Absurd or overflowing sizes are refused where the pixel buffer would be allocated.
        {"huge_stated_size.bmp", true, HeaderSays(4, 3, 0xFFFFFFF0u), "LoadBitmap: could not new bits for %s.\n", 4, 3},
        {"over_limit_size.bmp", true, HeaderSays(4, 3, 64u * 1024 * 1024 + 1), "LoadBitmap: could not new bits for %s.\n", 4, 3},
        {"huge_dimensions.bmp", true, HeaderSays(100000, 100000, 0), "LoadBitmap: could not new bits for %s.\n", 100000, 100000},
        {"row_overflow.bmp", true, HeaderSays(0x40000001, 4, 0), "LoadBitmap: could not new bits for %s.\n", 0x40000001, 4},
        {"max_dimensions.bmp", true, HeaderSays(0x7FFFFFFF, -0x7FFFFFFF, 0), "LoadBitmap: could not new bits for %s.\n", 0x7FFFFFFF, 0x7FFFFFFF},
        {"min_height.bmp", true, HeaderSays(4, (int)0x80000000u, 0), "LoadBitmap: could not new bits for %s.\n", 4, 0x7FFFFFFF},
        {"zero_width.bmp", true, HeaderSays(0, 3, 0), "LoadBitmap: could not new bits for %s.\n", 0, 3},
        {"negative_width.bmp", true, HeaderSays(-4, 3, 0), "LoadBitmap: could not new bits for %s.\n", -4, 3},
        {"zero_height.bmp", true, HeaderSays(4, 0, 0), "LoadBitmap: could not new bits for %s.\n", 4, 0},
    };
    for (const BadCase& c : cases) {
        std::string file = c.file;
        CAPTURE(file);
        ClearLog();
        std::string path = FixturePath(c.file);
        // Removes what an earlier run or case may have left, so that a file marked as not existing
        // is really absent.
        DeleteFileA(path.c_str());
        if (c.exists) testutil::WriteFile(path, c.bytes);
        CBitmapImage image(path.c_str());
        CHECK(image.LoadBitmap(ScreenDC()) == 0);
        char line[512];
        snprintf(line, sizeof line, c.message, path.c_str());
        std::string expected = line;
        // The line ends in a line feed, and inserting at size() - 1 puts the carriage return just
        // before it.
        expected.insert(expected.size() - 1, "\r");   // written in text mode
        CHECK(LogText() == expected);
        CHECK(image.Width() == c.width);
        CHECK(image.Height() == c.height);
        CHECK(image.MemoryDC() == nullptr);
        // The canvas keeps its fill at the corner where the picture would have started, so Draw
        // must report 0 and also leave the surface alone.
        Canvas canvas(8, 8, RGB(1, 2, 3));
        CHECK(image.Draw(canvas.dc, 0, 0) == 0);
        CHECK(canvas.At(0, 0) == RGB(1, 2, 3));
    }
}

// Starts from a log that already has content: a loader that truncated it would lose the earlier
// line, and one that logged successes would add a line for the good file between the two failures.
TEST_CASE("failures add one line each to what earlier runs logged; a good load adds none")
{
    std::string log = LogPath();
    // This line keeps its bare line feed in the expected text because the test writes it itself;
    // only the loader's own lines end in CR LF.
    testutil::WriteFile(log, "an earlier line\n");
    BitmapFixture deep;
    deep.bitCount = 24;
    std::string first = FixturePath("gone.bmp");
    DeleteFileA(first.c_str());
    std::string good = Fixture("fine.bmp", BitmapFile(BitmapFixture()));
    std::string second = Fixture("deep2.bmp", BitmapFile(deep));

    CBitmapImage a(first.c_str()), b(good.c_str()), c(second.c_str());
    CHECK(a.LoadBitmap(ScreenDC()) == 0);
    CHECK(b.LoadBitmap(ScreenDC()) == 1);
    CHECK(c.LoadBitmap(ScreenDC()) == 0);
    // Text mode: each line feed is written as CR LF.
    CHECK(LogText() == "an earlier line\n" "LoadBitmap: could not open file " + first + ".\r\n" "LoadBitmap: " + second +
                           " is not 8-bit.\r\n");
}

TEST_CASE("with no desktop folder below the Windows folder a failure is logged nowhere")
{
    std::string log = LogPath();
    std::string desktop = log.substr(0, log.rfind('\\'));
    // Comes after LogPath, which would create the folder again. For the same reason the check
    // below asks for the folder itself and does not call LogText.
    testutil::RemoveTree(desktop);
    std::string missing = FixturePath("nowhere.bmp");
    CBitmapImage image(missing.c_str());
    CHECK(image.LoadBitmap(ScreenDC()) == 0);
    CHECK_FALSE(testutil::Exists(desktop));
    LogPath();   // the folder again, for the cases that follow
}

TEST_CASE("an image built without a file name loads nothing")
{
    ClearLog();
    CBitmapImage image;
    CHECK(image.LoadBitmap(ScreenDC()) == 0);
    // The file name in the message is empty, which leaves the space and the full stop side by
    // side.
    CHECK(LogText() == "LoadBitmap: could not open file .\r\n");
    CHECK(image.Width() == 0);
    CHECK(image.Height() == 0);
}

TEST_CASE("the palette holds the 256 colours of the file's table")
{
    BitmapFixture s;
    // Unlike the default colours in every channel: entry 10 is RGB(245, 50, 10). Red and blue
    // swapped, or an entry shifted by one, cannot go unnoticed.
    s.colour = [](int i) { return RGB(255 - i, (i * 5) & 0xFF, i); };
    std::string notBM = BitmapFile(s);
    notBM[0] = 'X';
    // Copied after the colour function is set, so the wide file has the same table and one
    // expectation serves all the cases.
    BitmapFixture wide = s;
    wide.width = 30;
    wide.height = 5;
    wide.statedImageSize = false;
    struct PaletteCase {
        const char* name;
        std::string bytes;
    };
    const PaletteCase cases[] = {
        {"an accepted file", BitmapFile(s)},
        {"a file type other than BM", notBM},   // the type is not looked at
        {"width 30, image size 0, the file ending with the last row", BitmapFile(wide)},
    };
    for (const PaletteCase& c : cases) {
        std::string name = c.name;
        CAPTURE(name);
        std::string path = Fixture("palette.bmp", c.bytes);
        HPALETTE palette = CreatePaletteFromBitmap(path.c_str());
        REQUIRE(palette != nullptr);
        PALETTEENTRY entries[257];
        // Room for 257 entries is offered, so a palette with more than 256 would answer 257 and
        // fail here.
        REQUIRE(GetPaletteEntries(palette, 0, 257, entries) == 256);
        for (int i = 0; i < 256; ++i) {
            CAPTURE(i);
            CHECK(RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue) == s.colour(i));
            CHECK(entries[i].peFlags == 0);
        }
        // The palette belongs to the caller, who has to delete it.
        DeleteObject(palette);
    }
}

// Although a palette needs only the colour table, a file whose table is complete must still be
// refused when its pixels are not.
TEST_CASE("no palette from a file that cannot be read to the end of its pixels")
{
    std::string good = BitmapFile(BitmapFixture());
    BitmapFixture wide;
    wide.width = 30;
    wide.height = 5;
    wide.statedImageSize = false;
    struct NullCase {
        const char* name;
        bool exists;
        std::string bytes;
    };
    // The wide file is cut at 1078 + 150 bytes, enough for five rows of 30 but not for the 160
    // bytes of padded rows, so a reader that ignores the padding would wrongly accept it.
    const NullCase cases[] = {
        {"no file", false, ""},
        {"a short file header", true, good.substr(0, 10)},
        {"a short information header", true, good.substr(0, 14 + 39)},
        {"a short colour table", true, good.substr(0, 54 + 1023)},
        {"pixels cut short", true, good.substr(0, good.size() - 1)},
        {"width 30, image size 0, a row of 30 bytes short", true, BitmapFile(wide).substr(0, 1078 + 5 * 30)},
        {"a stated image size beyond the file", true, HeaderSays(4, 3, 60u * 1024 * 1024)},
        {"absurd dimensions", true, HeaderSays(0x40000001, 4, 0)},
    };
    for (const NullCase& c : cases) {
        std::string name = c.name;
        CAPTURE(name);
        std::string path = FixturePath("no_palette.bmp");
        // All cases share one file name, so whatever the previous one wrote has to go first.
        DeleteFileA(path.c_str());
        if (c.exists) testutil::WriteFile(path, c.bytes);
        CHECK(CreatePaletteFromBitmap(path.c_str()) == nullptr);
    }
}
