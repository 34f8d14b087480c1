/*
 * Checks that a picture file has the one bitmap layout setup can show, and reports each departure
 * as a message telling the packager how to save it again. CheckPicture reads the header fields at
 * fixed offsets, tests them one by one, and works out the pixel size only when the header raised
 * no problem. It also hands back the colour table where it can, which CheckSharedColours uses to
 * compare two pictures. Both add to a problem list owned by the caller, which may already hold
 * entries from other checks.
 */
#include "bitmap_checks.h"

#include <cstdint>
#include <cstring>
#include "table_bytes.h"

namespace {

enum {
    FILE_HEADER_SIZE = 14,
    INFO_HEADER_SIZE = 40,
    COLOUR_TABLE_SIZE = 256 * 4,
    PIXELS_OFFSET = FILE_HEADER_SIZE + INFO_HEADER_SIZE + COLOUR_TABLE_SIZE,   // 1078
    LARGEST_SIDE = 4096,
};

// Reads four bytes, lowest first: 36 04 00 00 (hexadecimal) gives 0x436, which is 1078. The casts
// to unsigned char keep a byte such as 0x80 from being sign-extended over the higher bits. The
// caller must make sure that at + 3 lies inside the string.
uint32_t U32(const std::string& b, size_t at)
{
    return (uint32_t)(unsigned char)b[at] | (uint32_t)(unsigned char)b[at + 1] << 8 |
           (uint32_t)(unsigned char)b[at + 2] << 16 | (uint32_t)(unsigned char)b[at + 3] << 24;
}

unsigned U16(const std::string& b, size_t at)
{
    return (unsigned)(unsigned char)b[at] | (unsigned)(unsigned char)b[at + 1] << 8;
}

// Bitmap colour entries are stored blue, green, red, so the bytes 0, 128, 255 are shown as
// "255,128,0".
std::string Rgb(const unsigned char* entry)
{
    return std::to_string(entry[2]) + "," + std::to_string(entry[1]) + "," + std::to_string(entry[0]);
}

}  // namespace

PictureFile CheckPicture(const std::string& path, const std::string& reported, Problems& problems)
{
    PictureFile picture;
    std::string b;
    if (!ReadFileBytes(path.c_str(), b)) {
        AddProblem(problems, reported, "cannot be read");
        return picture;
    }
    // The list may hold problems of other files, so this picture is judged by whether the count
    // grows from here.
    size_t before = problems.lines.size();
    auto fault = [&](const std::string& text) { AddProblem(problems, reported, text); };
    // The size test comes first: the fields read below end at byte 50, inside the 54 bytes
    // required here.
    if (b.size() < FILE_HEADER_SIZE + INFO_HEADER_SIZE || b[0] != 'B' || b[1] != 'M') {
        fault("is not a Windows bitmap (no \"BM\" header); save it as an 8-bit BMP file with 256 colours");
        return picture;
    }
    uint32_t headerSize = U32(b, 14);
    int32_t width = (int32_t)U32(b, 18);
    int32_t height = (int32_t)U32(b, 22);
    unsigned planes = U16(b, 26), bits = U16(b, 28);
    uint32_t compression = U32(b, 30), imageSize = U32(b, 34), coloursUsed = U32(b, 46);
    uint32_t pixelsAt = U32(b, 10);

    if (headerSize != INFO_HEADER_SIZE)
        fault("has a " + std::to_string(headerSize) +
              "-byte header; save it in the Windows 3 format (40-byte header), the only one setup reads");
    if (bits != 8 && headerSize == INFO_HEADER_SIZE) {
        // Its colour table and pixel offset follow from the depth: one line says it all.
        fault("has " + std::to_string(bits) +
              " bits per pixel; setup shows only 8-bit pictures: save it with 256 colours (8 bits per pixel)");
        return picture;
    }
    if (compression != 0)
        fault("is compressed (method " + std::to_string(compression) + "); save it uncompressed (RGB)");
    if (planes != 1) fault("has " + std::to_string(planes) + " colour planes; save it again as a plain 8-bit BMP");
    // A negative height marks a bitmap stored top row first, so -200 means 200 rows. It is widened
    // to 64 bits before the sign changes, because the lowest 32-bit value has no positive
    // counterpart.
    int64_t rows = height < 0 ? -(int64_t)height : height;
    if (width < 1 || width > LARGEST_SIDE || rows < 1 || rows > LARGEST_SIDE)
        fault("is " + std::to_string(width) + " x " + std::to_string(rows) + " pixels; make each side 1 to " +
              std::to_string(LARGEST_SIDE) + " pixels (about 640 x 400 suits the title)");
    // Zero is the usual way of saying that the table is full for its depth, here 256 entries.
    if (bits == 8 && coloursUsed != 0 && coloursUsed != 256)
        fault("has a colour table of " + std::to_string(coloursUsed) +
              " entries; save it with the full table of 256 colours");
    if (headerSize == INFO_HEADER_SIZE && pixelsAt != PIXELS_OFFSET)
        fault("has its pixel rows at byte " + std::to_string(pixelsAt) +
              ", not right after the 256-colour table (byte 1078) where setup reads them; save it without a gap");

    // The colours are taken even if a rule above was broken, so the palettes can still be
    // compared. With another header size the table would not start at byte 54, so the copied bytes
    // are not marked as colours.
    if (b.size() >= PIXELS_OFFSET) {
        memcpy(picture.colours, b.data() + FILE_HEADER_SIZE + INFO_HEADER_SIZE, COLOUR_TABLE_SIZE);
        picture.hasColours = headerSize == INFO_HEADER_SIZE;
    }
    // Past this point width and rows are both 1 to 4096, which the size calculation relies on.
    if (problems.lines.size() != before) return picture;

    // Each pixel row is padded to a multiple of four bytes: 641 pixels take 644. A picture of 640
    // x 400 takes 256000 bytes, so its file needs at least 257078.
    uint64_t rowBytes = ((uint64_t)width + 3) / 4 * 4;
    uint64_t pixelBytes = rowBytes * (uint64_t)rows;
    // Zero is accepted, since an uncompressed bitmap may leave its image size out.
    if (imageSize != 0 && imageSize != pixelBytes)
        fault("says its pixels take " + std::to_string(imageSize) + " bytes, but " + std::to_string(width) + " x " +
              std::to_string(rows) + " pixels take " + std::to_string(pixelBytes) + "; save it again");
    else if (b.size() < PIXELS_OFFSET + pixelBytes)
        fault("ends after " + std::to_string(b.size()) + " bytes, before its last pixel row (it needs " +
              std::to_string(PIXELS_OFFSET + pixelBytes) + "); save it again");
    picture.usable = problems.lines.size() == before;
    return picture;
}

void CheckSharedColours(const PictureFile& first, const std::string& firstName, const PictureFile& second,
                        const std::string& secondReported, Problems& problems)
{
    // A picture without a readable table has had its problem reported by CheckPicture, so nothing
    // is added here.
    if (!first.hasColours || !second.hasColours) return;
    for (int i = 0; i < 256; ++i) {
        const unsigned char* a = first.colours + 4 * i;
        const unsigned char* b = second.colours + 4 * i;
        // The fourth byte of an entry is reserved and not a colour, so a difference there does not
        // count.
        if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
        AddProblem(problems, secondReported,
                   "its colour table differs from " + firstName + "'s (colour " + std::to_string(i) + " is " + Rgb(b) +
                       " here, " + Rgb(a) + " there), and setup draws both with " + firstName +
                       "'s colours; save both pictures with one palette");
        // One differing colour is enough; palettes that do not match could otherwise add up to 256
        // lines.
        return;
    }
}
