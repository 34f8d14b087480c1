// A minimal PNG encoder: 8-bit RGB, no filtering, the image data in stored (uncompressed)
// deflate blocks. Every PNG reader opens it; nothing beyond the standard library is needed.
#pragma once
#include <cstdint>
#include <string>

// The CRC-32 of PNG chunks (and of zip): polynomial 0xEDB88320, initial and final XOR ~0.
uint32_t Crc32(const unsigned char* bytes, size_t count);
// The Adler-32 checksum that ends a zlib stream.
uint32_t Adler32(const unsigned char* bytes, size_t count);

// The PNG file of an image given as rows top to bottom of width * 3 bytes (red, green, blue).
std::string EncodePng(int width, int height, const unsigned char* rgb);
