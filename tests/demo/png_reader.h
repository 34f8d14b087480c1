// Reading back the PNG files the screenshot helper writes, checking every part of the format
// on the way: signature, chunk CRCs, header, zlib header, deflate blocks with the fixed
// codes (the kind the encoder writes), Adler-32, row filters.
#pragma once
#include <string>
#include <vector>

struct PngImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;   // rows top to bottom, 3 bytes a pixel
};

// Empty on success; otherwise what is wrong with the file.
std::string DecodePng(const std::string& bytes, PngImage* image);
