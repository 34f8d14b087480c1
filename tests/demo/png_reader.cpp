/*
 * Decodes a PNG held in memory into RGB bytes and stops at the first thing that does not fit,
 * returning a text for it. DecodePng walks the chunks, checks each CRC and joins the IDAT data.
 * Inflate then unpacks that data through BitReader, and the row filters are undone last, into the
 * image. The image is filled along the way, so its contents count only when the returned text is
 * empty.
 */
#include "png_reader.h"

#include <cstdint>
#include "png_file.h"

namespace {

// Reads four bytes, highest first; the caller makes sure that they exist.
uint32_t Be32(const std::string& b, size_t at)
{
    // Going through unsigned char keeps a byte such as 0xFF from being sign-extended over the
    // others.
    return (uint32_t)(unsigned char)b[at] << 24 | (uint32_t)(unsigned char)b[at + 1] << 16 |
           (uint32_t)(unsigned char)b[at + 2] << 8 | (uint32_t)(unsigned char)b[at + 3];
}

// Deflate's bit stream, read from the lowest bit of each byte.
struct BitReader {
    const std::string& z;
    size_t at;
    int bit = 0;
    // Stays set once a read passes the end. Such reads give 0, so callers can decode first and
    // test this afterwards.
    bool over = false;

    unsigned Bit()
    {
        if (at >= z.size()) {
            over = true;
            return 0;
        }
        unsigned b = (unsigned char)z[at] >> bit & 1;
        if (++bit == 8) {
            bit = 0;
            ++at;
        }
        return b;
    }
    // With the bits 1, 1, 0 in the stream this gives 3, while Code gives 6. For n = 0 nothing is
    // read.
    unsigned Bits(int n)   // a value, lowest bit first
    {
        unsigned v = 0;
        for (int i = 0; i < n; ++i) v |= Bit() << i;
        return v;
    }
    unsigned Code(int n)   // a Huffman code, highest bit first
    {
        unsigned v = 0;
        for (int i = 0; i < n; ++i) v = v << 1 | Bit();
        return v;
    }
};

// Indexed by symbol - 257. Symbol 265 has base 11 and one extra bit, so it means a length of 11 or
// 12.
const int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const int kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,    65,    97,    129,
                               193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// A symbol of the fixed literal/length code: 7, 8 or 9 bits.
int FixedSymbol(BitReader& in)
{
    // No short code is the start of a longer one, so the value read so far tells whether more bits
    // follow. Seven bits give 256 to 279, eight give 0 to 143 or 280 to 287, and the rest are
    // nine-bit codes from 0x190 for 144 to 255.
    unsigned v = in.Code(7);
    if (v <= 23) return 256 + (int)v;
    v = v << 1 | in.Bit();
    if (v >= 0x30 && v <= 0xBF) return (int)v - 0x30;
    if (v >= 0xC0 && v <= 0xC7) return 280 + (int)v - 0xC0;
    v = v << 1 | in.Bit();
    return 144 + (int)v - 0x190;
}

// The data of a zlib stream of blocks with deflate's fixed codes.
std::string Inflate(const std::string& z, std::string* raw)
{
    if (z.size() < 6) return "zlib stream too short";
    unsigned cmf = (unsigned char)z[0], flg = (unsigned char)z[1];
    // 0x78 0x01 passes: the method is 8, 0x7801 is 30721 = 31 x 991, and the preset dictionary bit
    // is clear.
    if ((cmf & 15) != 8 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20)) return "bad zlib header";
    BitReader in{z, 2};
    for (bool last = false; !last;) {
        last = in.Bit();
        unsigned type = in.Bits(2);
        if (type == 1) {
            for (;;) {
                int symbol = FixedSymbol(in);
                // Must come before the symbol is used: zeros read past the end decode as 256, a
                // normal end of block.
                if (in.over) return "fixed-code block cut short";
                if (symbol < 256) {
                    *raw += (char)symbol;
                    continue;
                }
                if (symbol == 256) break;
                // The fixed code can also yield 286 and 287, which would index past the length
                // tables.
                if (symbol > 285) return "a length symbol deflate does not have";
                int length = kLengthBase[symbol - 257] + (int)in.Bits(kLengthExtra[symbol - 257]);
                unsigned d = in.Code(5);
                if (d > 29) return "a distance code deflate does not have";
                size_t distance = (size_t)kDistanceBase[d] + in.Bits(kDistanceExtra[d]);
                if (in.over) return "fixed-code block cut short";
                if (distance > raw->size() || distance > 32768) return "a distance before the start of the data";
                // Goes byte by byte because source and target may overlap: distance 1 and length 5
                // repeat the last byte five times.
                for (int i = 0; i < length; ++i) *raw += (*raw)[raw->size() - distance];
            }
        } else {
            return "a block type the encoder does not write";
        }
    }
    // The checksum starts on a whole byte, so the rest of a partly read one is skipped.
    if (in.bit) ++in.at;
    if (in.at + 4 != z.size()) return "bytes after the Adler-32 checksum, or none";
    if (Be32(z, in.at) != Adler32(reinterpret_cast<const unsigned char*>(raw->data()), raw->size()))
        return "Adler-32 mismatch";
    return "";
}

// Picks the neighbour nearest to left + up - upLeft; ties go to left, then up. For 10, 20 and 12
// the estimate is 18, so up wins.
int Paeth(int left, int up, int upLeft)
{
    int p = left + up - upLeft;
    int pa = p > left ? p - left : left - p, pb = p > up ? p - up : up - p, pc = p > upLeft ? p - upLeft : upLeft - p;
    if (pa <= pb && pa <= pc) return left;
    return pb <= pc ? up : upLeft;
}

}  // namespace

std::string DecodePng(const std::string& b, PngImage* image)
{
    if (b.compare(0, 8, std::string("\x89PNG\r\n\x1A\n", 8)) != 0) return "no PNG signature";
    size_t at = 8;
    std::string header, idat;
    bool ended = false;
    while (!ended) {
        // 12 bytes is an empty chunk: length, type and CRC.
        if (at + 12 > b.size()) return "chunk cut short";
        uint32_t length = Be32(b, at);
        if (at + 12 + length > b.size()) return "chunk data cut short";
        std::string type = b.substr(at + 4, 4), data = b.substr(at + 8, length);
        // The CRC covers the type and the data but not the length field.
        uint32_t crc = Crc32(reinterpret_cast<const unsigned char*>(b.data() + at + 4), length + 4);
        if (crc != Be32(b, at + 8 + length)) return "CRC mismatch in chunk " + type;
        // Other chunk types are passed over once their CRC matches.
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
    // Each row starts with its filter type, so two pixels take 7 bytes.
    size_t row = (size_t)image->width * 3 + 1;
    if (raw.size() != row * image->height) return "image data of the wrong size";
    image->rgb.assign((size_t)image->width * 3 * image->height, 0);
    int bytes = image->width * 3;
    for (int y = 0; y < image->height; ++y) {
        int type = (unsigned char)raw[y * row];
        if (type > 4) return "a row filter PNG does not have";
        unsigned char* out = &image->rgb[(size_t)y * bytes];
        // Points into the finished output, not the filtered data, so rows must be decoded from top
        // to bottom.
        const unsigned char* above = y ? out - bytes : nullptr;
        for (int i = 0; i < bytes; ++i) {
            // Left is the same colour of the previous pixel, three bytes back; neighbours outside
            // the image count as 0.
            int left = i >= 3 ? out[i - 3] : 0, up = above ? above[i] : 0, upLeft = above && i >= 3 ? above[i - 3] : 0;
            int predicted = type == 1 ? left : type == 2 ? up : type == 3 ? (left + up) / 2 : type == 4 ? Paeth(left, up, upLeft) : 0;
            // The sum wraps at 256: 200 + 100 gives 44.
            out[i] = (unsigned char)((unsigned char)raw[y * row + 1 + i] + predicted);
        }
    }
    return "";
}
