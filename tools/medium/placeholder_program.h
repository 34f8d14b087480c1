// The stand-in for a game's program in a new game folder: a real 32-bit Windows program (for
// the i386, importing only MessageBoxA and ExitProcess, so that Windows 95 starts it) that
// says what it stands for, so the folder makes a medium that installs and plays as it is.
#pragma once
#include <string>

// The bytes of the program; message and caption are in the code page's bytes.
std::string PlaceholderProgram(const std::string& message, const std::string& caption);
