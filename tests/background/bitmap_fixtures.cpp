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

int RowBytes(int width) { return (width + 3) / 4 * 4; }

std::string BitmapFile(const BitmapSpec& spec)
{
    int rows = std::abs(spec.height), rowBytes = RowBytes(spec.width);
    unsigned pixelBytes = (unsigned)(rows * rowBytes);
    std::string out = "BM";
    Put32(out, 1078 + pixelBytes);
    Put32(out, 0);
    Put32(out, 1078);
    Put32(out, spec.headerSize);
    Put32(out, (unsigned)spec.width);
    Put32(out, (unsigned)spec.height);
    Put16(out, 1);
    Put16(out, spec.bitCount);
    Put32(out, spec.compression);
    Put32(out, spec.statedImageSize ? (spec.imageSize ? spec.imageSize : pixelBytes) : 0);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, spec.coloursUsed);
    Put32(out, 0);
    for (int i = 0; i < 256; ++i) {
        COLORREF c = spec.colour(i);
        out += (char)GetBValue(c);
        out += (char)GetGValue(c);
        out += (char)GetRValue(c);
        out += '\0';
    }
    for (int row = 0; row < rows; ++row) {
        int y = spec.height > 0 ? rows - 1 - row : row;   // bottom-up unless the height is negative
        for (int x = 0; x < rowBytes; ++x) out += (char)(x < spec.width ? spec.pixel(x, y) : 0);
    }
    if (spec.statedImageSize && spec.imageSize > pixelBytes) out.append(spec.imageSize - pixelBytes, '\x7F');
    return out;
}

COLORREF ExpectedColour(const BitmapSpec& spec, int x, int y) { return spec.colour(spec.pixel(x, y)); }

}  // namespace bgtest
