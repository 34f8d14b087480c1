/*
 * Encodes rasters as Windows bitmap and icon files. Each writer assembles the whole file in a
 * string with Put16, Put32 and PutInfoHeader, then passes it to Save, so sizes and offsets are
 * computed before anything reaches the disk.
 */
#include "picture_files.h"

#include <cstdio>
#include <string>

namespace {

// Lowest byte first, as these formats want, whatever the machine's own byte order.
void Put16(std::string& out, unsigned v)
{
    out += (char)(v & 0xFF);
    out += (char)(v >> 8 & 0xFF);
}

void Put32(std::string& out, unsigned v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

bool Save(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closes the file even after a short write; buffered bytes may fail only now, so the result of
    // fclose counts too.
    return fclose(f) == 0 && ok;
}

void PutInfoHeader(std::string& out, int width, int height, int bits, unsigned imageSize, unsigned colours)
{
    Put32(out, 40);
    Put32(out, (unsigned)width);
    Put32(out, (unsigned)height);
    Put16(out, 1);
    Put16(out, (unsigned)bits);
    Put32(out, 0);           // no compression
    Put32(out, imageSize);
    Put32(out, 2835);        // 72 dots per inch
    Put32(out, 2835);
    Put32(out, colours);
    Put32(out, 0);
}

}  // namespace

bool WriteBitmap(const std::string& path, const Raster& picture, const Rgb* colours)
{
    // Rows are padded to a multiple of 4 bytes: a width of 13 takes 16.
    int rowBytes = (picture.width + 3) / 4 * 4;
    unsigned imageSize = (unsigned)(rowBytes * picture.height);
    std::string out = "BM";
    Put32(out, 14 + 40 + 1024 + imageSize);
    Put32(out, 0);
    Put32(out, 14 + 40 + 1024);
    PutInfoHeader(out, picture.width, picture.height, 8, imageSize, 256);
    for (int i = 0; i < 256; ++i) {
        // The colour table stores blue first and a fourth byte of zero.
        out += (char)colours[i].b;
        out += (char)colours[i].g;
        out += (char)colours[i].r;
        out += '\0';
    }
    for (int y = picture.height - 1; y >= 0; --y) {
        out.append((const char*)&picture.pixels[(size_t)y * picture.width], (size_t)picture.width);
        out.append((size_t)(rowBytes - picture.width), '\0');
    }
    return Save(path, out);
}

bool WriteIcon(const std::string& path, const Raster* images, int count, const Rgb* colours16)
{
    std::string directory, data;
    Put16(directory, 0);
    Put16(directory, 1);
    Put16(directory, (unsigned)count);
    // Image data starts after the 6-byte header and 16 bytes per entry: with two images, at 38.
    unsigned offset = 6 + 16 * count;
    for (int n = 0; n < count; ++n) {
        const Raster& image = images[n];
        // Two pixels per colour byte and eight per mask byte, both rows padded to 4 bytes; the
        // divisions come out even for widths that are multiples of 8. A width of 32 gives 16 and
        // 4.
        int xorRow = (image.width / 2 + 3) / 4 * 4;
        int andRow = (image.width / 8 + 3) / 4 * 4;
        std::string bits;
        // The height is doubled because the colour rows and the mask rows count as one image.
        PutInfoHeader(bits, image.width, image.height * 2, 4, (unsigned)((xorRow + andRow) * image.height), 16);
        for (int i = 0; i < 16; ++i) {
            bits += (char)colours16[i].b;
            bits += (char)colours16[i].g;
            bits += (char)colours16[i].r;
            bits += '\0';
        }
        for (int y = image.height - 1; y >= 0; --y) {
            std::string row((size_t)xorRow, '\0');
            for (int x = 0; x < image.width; ++x)
                row[x / 2] = (char)(row[x / 2] | (PixelAt(image, x, y) & 15) << (x % 2 ? 0 : 4));
            bits += row;
        }
        // A set mask bit means transparent, with the leftmost pixel in the top bit.
        for (int y = image.height - 1; y >= 0; --y) {
            std::string row((size_t)andRow, '\0');
            for (int x = 0; x < image.width; ++x)
                if (PixelAt(image, x, y) == 0) row[x / 8] = (char)(row[x / 8] | 0x80 >> (x % 8));
            bits += row;
        }
        directory += (char)image.width;
        directory += (char)image.height;
        directory += (char)16;   // colours
        directory += '\0';
        Put16(directory, 1);     // planes
        Put16(directory, 4);     // bits per pixel
        Put32(directory, (unsigned)bits.size());
        Put32(directory, offset);
        offset += (unsigned)bits.size();
        data += bits;
    }
    return Save(path, directory + data);
}
