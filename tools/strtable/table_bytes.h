// Whole-file byte I/O of the packer: files are read and written byte for byte, with no
// line-end conversion.
#pragma once
#include <string>

bool ReadFileBytes(const char* path, std::string& bytes);
bool WriteFileBytes(const char* path, const std::string& bytes);

// Scrambles (or unscrambles: it is the same step) a whole file from one path to another.
// Returns the tool's exit code: 0, or 1 when a file cannot be read or written.
int CopyScrambled(const char* from, const char* to);
