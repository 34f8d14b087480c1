// A small PNG encoder: 8-bit RGB, each row with the filter that suits it best, the image
// data compressed with deflate's fixed codes (matches found through hash chains). Every PNG
// reader opens it; nothing beyond the standard library is needed. Screenshots of dialogs,
// with their large even areas, come out at a few per cent of their raw size.
#pragma once
#include <cstdint>
#include <string>

// The CRC-32 of PNG chunks (and of zip): polynomial 0xEDB88320, initial and final XOR ~0.
uint32_t Crc32(const unsigned char* bytes, size_t count);
// The Adler-32 checksum that ends a zlib stream.
uint32_t Adler32(const unsigned char* bytes, size_t count);

// The PNG file of an image given as rows top to bottom of width * 3 bytes (red, green, blue).
std::string EncodePng(int width, int height, const unsigned char* rgb);
