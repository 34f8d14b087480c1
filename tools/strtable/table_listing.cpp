#include "table_listing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "scramble_table.h"
#include "string_file.h"
#include "table_bytes.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsNameChar(char c)
{
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

// Changes the first letter of a name to another letter: the lines keep their kinds, so the
// text parses into the same entries, but this one no longer answers to its old name.
void RenameAt(std::string& text, size_t offset)
{
    char& c = text[offset];
    c = (c == 'z' || c == 'Z') ? (char)(c - 1) : (char)(c + 1);
}

std::string ScratchPath()
{
#ifdef _WIN32
    char folder[MAX_PATH];
    char path[MAX_PATH];
    if (!GetTempPathA(sizeof folder, folder) || !GetTempFileNameA(folder, "stl", 0, path)) return std::string();
    return path;
#else
    char path[] = "/tmp/strtable-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return std::string();
    close(fd);
    return path;
#endif
}

// The value the reader parses for name from a plain text, through a scratch file.
bool ValueInScratchCopy(const std::string& plainText, const std::string& name, char** value)
{
    std::string scratch = ScratchPath();
    if (scratch.empty() || !WriteFileBytes(scratch.c_str(), plainText)) return false;
    bool found;
    {
        CStringFile reader(scratch.c_str(), 0, nullptr);
        found = !reader.GetError() && reader.MapString(name.c_str(), value);
    }
    remove(scratch.c_str());
    return found;
}

}  // namespace

std::vector<EntryName> FindEntryNames(const std::string& plainText)
{
    std::vector<EntryName> names;
    const char* text = plainText.c_str();
    for (const char* line = text; line; ) {
        if (line[0] == '#' && line[1] == '#') {
            const char* name = line;
            while (*name && !IsAsciiLetter(*name)) ++name;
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

    std::vector<EntryName> entries = FindEntryNames(text);
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].name;
        bool repeats = false;
        for (size_t j = 0; j < i && !repeats; ++j) repeats = entries[j].name == name;
        char* value = nullptr;
        if (!repeats) {
            if (!reader.MapString(name.c_str(), &value)) {
                fprintf(stderr, "%s\n", reader.GetError());
                return 1;
            }
        } else {
            fprintf(stderr, "strtable: entry %s repeats an earlier name; lookups find the first one\n", name.c_str());
            std::string hidden = text;
            for (size_t j = 0; j < i; ++j)
                if (entries[j].name == name) RenameAt(hidden, entries[j].offset);
            if (!ValueInScratchCopy(hidden, name, &value)) {
                fprintf(stderr, "strtable: cannot read the value of the later entry %s\n", name.c_str());
                return 1;
            }
        }
        printf("%s\t%s\n", name.c_str(), EscapeValue(value).c_str());
        free(value);
    }
    return 0;
}
