// Bitmap files made by the tests themselves: an 8-bit picture with any header values, and the
// colours its pixels should show.
#pragma once
#include <windows.h>
#include <functional>
#include <string>

namespace bgtest {

// A picture's colour index at (x, y), y counted from the top.
using PixelIndex = std::function<int(int x, int y)>;
// A colour table entry's colour.
using TableColour = std::function<COLORREF(int index)>;

// 256 distinct colours: red = index, green = 255 - index, blue = index * 37 mod 256.
COLORREF DistinctColour(int index);

struct BitmapFixture {
    int width = 4;
    int height = 3;                    // negative: rows stored top-down
    WORD bitCount = 8;
    DWORD compression = BI_RGB;
    DWORD headerSize = 40;
    bool statedImageSize = true;       // false: the header's image size field is 0
    DWORD imageSize = 0;               // with statedImageSize: this value when non-zero, else the exact size
    DWORD coloursUsed = 0;
    PixelIndex pixel = [](int x, int y) { return (x + 3 * y) % 256; };
    TableColour colour = DistinctColour;
};

// The row length in the file: the width rounded up to 4 bytes.
int RowBytes(int width);
// The file: 14-byte header "BM", 40-byte header, 256 colours, then abs(height) rows of RowBytes
// (and filler bytes up to a stated image size beyond them).
std::string BitmapFile(const BitmapFixture& fixture);
// The colour the picture shows at (x, y).
COLORREF ExpectedColour(const BitmapFixture& fixture, int x, int y);

}  // namespace bgtest
