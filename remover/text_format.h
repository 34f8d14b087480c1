// Formats a text from the string table with the program name as its one argument.
// Only a string conversion ("%s", with the flags, width and precision that the system's
// formatter reads: "%-20s", "%.8s") takes the name; a later one gives nothing, since there is
// no second argument. "%%" is one percent sign. Every other "%" stands for itself, so a table
// text can never read arguments that are not there (a width or precision of "*" included).
// The result is cut to fit the buffer. A null format gives an empty text; a null name makes
// every string conversion give nothing.
#pragma once
#include <stddef.h>

char* FormatWithName(char* out, size_t outSize, const char* format, const char* name);
