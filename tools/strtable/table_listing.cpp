#include "table_listing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "scramble_table.h"
#include "string_file.h"
#include "table_bytes.h"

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

std::vector<std::string> FindEntryNames(const std::string& plainText)
{
    std::vector<std::string> names;
    const char* text = plainText.c_str();
    for (const char* line = text; line; ) {
        if (line[0] == '#' && line[1] == '#') {
            const char* name = line;
            while (*name && !IsAsciiLetter(*name)) ++name;
            if (!*name) break;
            const char* end = name;
            while (IsNameChar(*end)) ++end;
            names.push_back(std::string(name, end));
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
    ScrambleBytes(reinterpret_cast<unsigned char*>(&text[0]), (unsigned)text.size(), g_scrambleTable);

    std::vector<std::string> listed;
    for (const std::string& name : FindEntryNames(text)) {
        bool seen = false;
        for (const std::string& l : listed) seen = seen || l == name;
        if (seen) {
            fprintf(stderr, "strtable: later entry %s is hidden by the first one\n", name.c_str());
            continue;
        }
        listed.push_back(name);
        char* value = nullptr;
        if (!reader.MapString(name.c_str(), &value)) {
            fprintf(stderr, "%s\n", reader.GetError());
            return 1;
        }
        printf("%s\t%s\n", name.c_str(), EscapeValue(value).c_str());
        free(value);
    }
    return 0;
}
