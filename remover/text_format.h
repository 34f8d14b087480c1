// Formats a text from the string table with the program name as its one argument.
// Only "%s" (the name; any further "%s" gives nothing) and "%%" (one percent sign) are
// conversions; every other "%" stands for itself, so a table text can never read arguments
// that are not there. The result is cut to fit the buffer. A null format gives an empty text.
#pragma once
#include <stddef.h>

char* FormatWithName(char* out, size_t outSize, const char* format, const char* name);
