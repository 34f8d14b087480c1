/*
 * Turns a scrambled string table into one printable line per entry. ListEntries lets CStringFile
 * judge the file, then reads it again, unscrambles the bytes in memory and splits them, passing
 * each value through EscapeValue. FindEntryNames stands apart from that path: it takes text that
 * is already plain and gives names with their offsets.
 */
#include "table_listing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include "scramble_table.h"
#include "string_file.h"
#include "table_bytes.h"
#include "runtime/memory.h"

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsNameChar(char c)
{
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::vector<EntryName> FindEntryNames(const std::string& plainText)
{
    std::vector<EntryName> names;
    const char* text = plainText.c_str();
    for (const char* line = text; line; ) {
        if (line[0] == '#' && line[1] == '#') {
            // The search may cross the line's end, yet the next line is still sought from this
            // line's start: in "##\n##abc" both lines give abc at offset 5.
            const char* name = line;
            while (*name && !IsAsciiLetter(*name)) ++name;
            // With no letter left in the text, no later line can have a name either.
            if (!*name) break;
            const char* end = name;
            while (IsNameChar(*end)) ++end;
            names.push_back({std::string(name, end), (size_t)(name - text)});
        }
        const char* lineFeed = strchr(line, '\n');
        line = lineFeed ? lineFeed + 1 : nullptr;
    }
    return names;
}

std::string EscapeValue(const char* value)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned, byte 0xE9 is above 0x7E and indexes hex with 14 and 9, giving \xE9; a
    // signed char would be negative here.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value); *p; ++p) {
        switch (*p) {
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            if (*p < 0x20 || *p > 0x7E) {
                out += "\\x";
                out += hex[*p >> 4];
                out += hex[*p & 15];
            } else {
                out += (char)*p;
            }
        }
    }
    return out;
}

int ListEntries(const char* datPath)
{
    // The reader first, for its verdict and error texts; then the same split over a copy of
    // the text, which gives every entry in file order, a later namesake included, in one pass.
    CStringFile reader(datPath, 0, ScrambleTable());
    if (reader.GetError()) {
        fprintf(stderr, "%s\n", reader.GetError());
        return 1;
    }
    std::string text;
    if (!ReadFileBytes(datPath, text)) {
        fprintf(stderr, "strtable: cannot read %s\n", datPath);
        return 1;
    }
    // Scrambling is its own inverse, so this step gives back the plain text.
    ScrambleBytes(reinterpret_cast<unsigned char*>(&text[0]), (unsigned)text.size(), g_scrambleTable);

    StringTableEntries entries;
    int split = SplitStringTable(&text[0], &entries, nullptr, nullptr);
    int result = 0;
    // The reader has just accepted this file, so a failed split is put down to a change between
    // the two reads.
    if (split != SPLIT_OK) {
        fprintf(stderr, "strtable: %s changed while it was read\n", datPath);
        result = 1;
    }
    std::unordered_set<std::string> seen;
    for (unsigned i = 0; i < entries.filled && result == 0; ++i) {
        const char* name = entries.names[i];
        if (!seen.insert(name).second)
            fprintf(stderr, "strtable: entry %s repeats an earlier name; lookups find the first one\n", name);
        printf("%s\t%s\n", name, EscapeValue(entries.values[i]).c_str());
    }
    FreeBlock(entries.names);
    FreeBlock(entries.values);
    return result;
}
