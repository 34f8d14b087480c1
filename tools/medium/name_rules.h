// What makes a file or folder name unusable on the systems a medium is for. Names are in the
// code page's bytes; a trail byte of a double-byte character is never read as a character of
// its own (0x5C there is no backslash).
#pragma once
#include <string>
#include <vector>
#include "code_page.h"

// Empty when Windows can create the name as it is; otherwise what is wrong with it, as a
// phrase to follow the name ("holds the character ':' that Windows refuses in names").
std::string NameFault(const CodePage& page, const std::string& name);

// Splits a relative path at its backslashes (stepping over double-byte characters).
std::vector<std::string> SplitPath(const CodePage& page, const std::string& path);

// The name with ASCII letters in upper case (trail bytes unchanged): Windows compares names
// without regard to letter case.
std::string FoldCase(const CodePage& page, const std::string& name);
