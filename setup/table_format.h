// Formatting string-table texts. A table comes from outside the program, so its texts are
// never handed to printf as formats: only the conversions the caller supplies arguments for
// are filled in, in their order, and every other '%' stays as it is written.
#pragma once
#include <stddef.h>

// One argument of a table text: a number for %d, %i or %u, or a text for %s.
struct TableArg {
    int isText;
    unsigned number;
    const char* text;
};

TableArg NumberArg(unsigned number);
TableArg TextArg(const char* text);

// Writes the format into out (size bytes, always NUL-terminated when size > 0, cut at a
// character boundary when it does not fit). "%%" gives one percent sign; a %d, %i or %u takes
// the next argument when it is a number (%d and %i show it signed), a %s when it is a text,
// each with the flags, width and precision the system's formatter reads ("%-20s", "%.8s",
// "%03d"; a precision never cuts a double-byte character). A conversion that does not match
// the next argument, one beyond the last argument, and every other conversion ("%x", "%n",
// "%*d", "%ld") are copied literally. A null format gives "".
void FormatTableText(char* out, size_t size, const char* format, const TableArg* args, int count);
