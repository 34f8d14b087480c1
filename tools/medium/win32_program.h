// Whether a file is a program the systems a medium is for can start: a 32-bit Windows
// program for Intel processors (an "MZ" header leading to a "PE" header for the i386).
#pragma once
#include <string>

// Empty for such a program; otherwise what the file is instead, as a phrase to follow its
// name ("is a text file, not a program").
std::string Win32ProgramFault(const std::string& path);
