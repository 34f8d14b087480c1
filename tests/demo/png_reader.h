// Reading back the PNG files the screenshot helper writes, checking every part of the format
// on the way: signature, chunk CRCs, header, zlib header, stored deflate blocks, Adler-32.
#pragma once
#include <string>
#include <vector>

struct PngImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;   // rows top to bottom, 3 bytes a pixel
};

// Empty on success; otherwise what is wrong with the file.
std::string DecodeStoredPng(const std::string& bytes, PngImage* image);
