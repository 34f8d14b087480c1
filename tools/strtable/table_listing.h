// Listing a string table file as setup and remover see it.
#pragma once
#include <string>
#include <vector>

// One entry's name and the offset of its first byte in the text.
struct EntryName {
    std::string name;
    size_t offset;
};

// The name of every name line of a plain (unscrambled) text, in file order, found by the
// reader's rule: from the line start, the first ASCII letter (looking past the line's end),
// then letters, digits and underscores. The text counts up to its first NUL byte.
std::vector<EntryName> FindEntryNames(const std::string& plainText);

// A value in one line: backslash, CR, LF and tab as \\, \r, \n, \t; every other byte below
// 0x20 or above 0x7E as \xHH with upper-case hex digits.
std::string EscapeValue(const char* value);

// Prints "name<TAB>escaped value" for every entry of the scrambled file, in file order, each
// value as the reader parses it. A later entry with the name of an earlier one, which no
// lookup of the programs ever finds, is listed all the same and reported on stderr. The time
// is linear in the size of the table.
// Returns the exit code: 0, or 1 (with the reader's error text on stderr) when the reader fails.
int ListEntries(const char* datPath);
