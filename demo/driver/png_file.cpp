#include "png_file.h"

namespace {

void Put32(std::string& out, uint32_t v)
{
    out += (char)(v >> 24);
    out += (char)(v >> 16 & 0xFF);
    out += (char)(v >> 8 & 0xFF);
    out += (char)(v & 0xFF);
}

void Chunk(std::string& out, const char* type, const std::string& data)
{
    Put32(out, (uint32_t)data.size());
    std::string typed = std::string(type, 4) + data;
    out += typed;
    Put32(out, Crc32(reinterpret_cast<const unsigned char*>(typed.data()), typed.size()));
}

// A zlib stream of stored blocks of at most 65535 bytes each.
std::string StoredZlib(const std::string& raw)
{
    std::string out;
    out += (char)0x78;   // deflate, 32 KiB window
    out += (char)0x01;   // no preset dictionary, fastest; (0x7801 % 31 == 0)
    size_t at = 0;
    do {
        size_t n = raw.size() - at;
        if (n > 65535) n = 65535;
        bool last = at + n == raw.size();
        out += (char)(last ? 1 : 0);   // BFINAL, BTYPE 00 (stored)
        out += (char)(n & 0xFF);
        out += (char)(n >> 8);
        out += (char)(~n & 0xFF);
        out += (char)(~n >> 8 & 0xFF);
        out.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    Put32(out, Adler32(reinterpret_cast<const unsigned char*>(raw.data()), raw.size()));
    return out;
}

}  // namespace

uint32_t Crc32(const unsigned char* bytes, size_t count)
{
    static uint32_t table[256];
    if (!table[1]) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

uint32_t Adler32(const unsigned char* bytes, size_t count)
{
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < count; ++i) {
        a = (a + bytes[i]) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

std::string EncodePng(int width, int height, const unsigned char* rgb)
{
    std::string raw;
    raw.reserve((size_t)height * (width * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw += '\0';   // filter type: none
        raw.append(reinterpret_cast<const char*>(rgb) + (size_t)y * width * 3, (size_t)width * 3);
    }
    std::string header;
    Put32(header, (uint32_t)width);
    Put32(header, (uint32_t)height);
    header += (char)8;   // bits per sample
    header += (char)2;   // colour type: RGB
    header += std::string(3, '\0');   // deflate, adaptive filtering, no interlace
    std::string png = "\x89PNG\r\n\x1A\n";
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", StoredZlib(raw));
    Chunk(png, "IEND", std::string());
    return png;
}
