#include "png_reader.h"

#include <cstdint>
#include "png_file.h"

namespace {

uint32_t Be32(const std::string& b, size_t at)
{
    return (uint32_t)(unsigned char)b[at] << 24 | (uint32_t)(unsigned char)b[at + 1] << 16 |
           (uint32_t)(unsigned char)b[at + 2] << 8 | (uint32_t)(unsigned char)b[at + 3];
}

// The data of a zlib stream of stored blocks.
std::string Inflate(const std::string& z, std::string* raw)
{
    if (z.size() < 6) return "zlib stream too short";
    unsigned cmf = (unsigned char)z[0], flg = (unsigned char)z[1];
    if ((cmf & 15) != 8 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20)) return "bad zlib header";
    size_t at = 2;
    for (bool last = false; !last;) {
        if (at + 5 > z.size()) return "deflate block header cut short";
        unsigned head = (unsigned char)z[at];
        last = head & 1;
        if ((head >> 1 & 3) != 0) return "not a stored block";
        unsigned len = (unsigned char)z[at + 1] | (unsigned char)z[at + 2] << 8;
        unsigned nlen = (unsigned char)z[at + 3] | (unsigned char)z[at + 4] << 8;
        if ((len ^ 0xFFFF) != nlen) return "LEN and NLEN of a stored block disagree";
        at += 5;
        if (at + len > z.size()) return "stored block cut short";
        raw->append(z, at, len);
        at += len;
    }
    if (at + 4 != z.size()) return "bytes after the Adler-32 checksum, or none";
    if (Be32(z, at) != Adler32(reinterpret_cast<const unsigned char*>(raw->data()), raw->size())) return "Adler-32 mismatch";
    return "";
}

}  // namespace

std::string DecodeStoredPng(const std::string& b, PngImage* image)
{
    if (b.compare(0, 8, std::string("\x89PNG\r\n\x1A\n", 8)) != 0) return "no PNG signature";
    size_t at = 8;
    std::string header, idat;
    bool ended = false;
    while (!ended) {
        if (at + 12 > b.size()) return "chunk cut short";
        uint32_t length = Be32(b, at);
        if (at + 12 + length > b.size()) return "chunk data cut short";
        std::string type = b.substr(at + 4, 4), data = b.substr(at + 8, length);
        uint32_t crc = Crc32(reinterpret_cast<const unsigned char*>(b.data() + at + 4), length + 4);
        if (crc != Be32(b, at + 8 + length)) return "CRC mismatch in chunk " + type;
        if (type == "IHDR") header = data;
        else if (type == "IDAT") idat += data;
        else if (type == "IEND") ended = true;
        at += 12 + length;
    }
    if (at != b.size()) return "bytes after IEND";
    if (header.size() != 13) return "no IHDR of 13 bytes";
    image->width = (int)Be32(header, 0);
    image->height = (int)Be32(header, 4);
    if (header[8] != 8 || header[9] != 2 || header[10] || header[11] || header[12]) return "not 8-bit RGB without interlace";
    std::string raw;
    std::string error = Inflate(idat, &raw);
    if (!error.empty()) return error;
    size_t row = (size_t)image->width * 3 + 1;
    if (raw.size() != row * image->height) return "image data of the wrong size";
    image->rgb.clear();
    for (int y = 0; y < image->height; ++y) {
        if (raw[y * row] != 0) return "a row with a filter";
        image->rgb.insert(image->rgb.end(), raw.begin() + y * row + 1, raw.begin() + (y + 1) * row);
    }
    return "";
}
