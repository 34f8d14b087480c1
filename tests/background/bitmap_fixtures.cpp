/*
 * Builds 8-bit bitmap files as byte strings, written field by field so that a header can state
 * values its pixels contradict. BitmapFile takes the table and the pixels from the fixture's two
 * callbacks, and ExpectedColour asks the same two, so a drawn pixel can be compared with what the
 * file was made from.
 */
#include "bitmap_fixtures.h"

#include <cstdlib>

namespace bgtest {

namespace {

void Put16(std::string& out, unsigned v)
{
    out += (char)(v & 0xFF);
    out += (char)((v >> 8) & 0xFF);
}

void Put32(std::string& out, unsigned v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

COLORREF DistinctColour(int index) { return RGB(index, 255 - index, (index * 37) & 0xFF); }

// Width 4 stays 4, width 5 becomes 8 and width 30 becomes 32.
int RowBytes(int width) { return (width + 3) / 4 * 4; }

std::string BitmapFile(const BitmapFixture& fixture)
{
    int rows = std::abs(fixture.height), rowBytes = RowBytes(fixture.width);
    unsigned pixelBytes = (unsigned)(rows * rowBytes);
    std::string out = "BM";
    // The pixels begin at 1078: 54 bytes of headers and 256 table entries of 4 bytes. The default
    // 4 x 3 picture gives 1078 + 12 = 1090.
    Put32(out, 1078 + pixelBytes);
    Put32(out, 0);
    Put32(out, 1078);
    Put32(out, fixture.headerSize);
    Put32(out, (unsigned)fixture.width);
    Put32(out, (unsigned)fixture.height);
    Put16(out, 1);
    Put16(out, fixture.bitCount);
    Put32(out, fixture.compression);
    Put32(out, fixture.statedImageSize ? (fixture.imageSize ? fixture.imageSize : pixelBytes) : 0);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, fixture.coloursUsed);
    Put32(out, 0);
    for (int i = 0; i < 256; ++i) {
        COLORREF c = fixture.colour(i);
        out += (char)GetBValue(c);
        out += (char)GetGValue(c);
        out += (char)GetRValue(c);
        out += '\0';
    }
    for (int row = 0; row < rows; ++row) {
        int y = fixture.height > 0 ? rows - 1 - row : row;   // bottom-up unless the height is negative
        for (int x = 0; x < rowBytes; ++x) out += (char)(x < fixture.width ? fixture.pixel(x, y) : 0);
    }
    if (fixture.statedImageSize && fixture.imageSize > pixelBytes) out.append(fixture.imageSize - pixelBytes, '\x7F');
    return out;
}

COLORREF ExpectedColour(const BitmapFixture& fixture, int x, int y) { return fixture.colour(fixture.pixel(x, y)); }

}  // namespace bgtest
