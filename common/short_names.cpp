#include "short_names.h"

#include "paths.h"

#include <windows.h>
#include "runtime/memory.h"
#include "runtime/text.h"

namespace {

int ShortForm(const char* path, char* shortPath)
{
    DWORD length = GetShortPathNameA(path, shortPath, MAX_PATH);
    return length != 0 && length < MAX_PATH;
}

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

// Characters a short name cannot hold: the system puts "_" in their place (some systems drop
// blanks instead, which the comparison allows for too).
int IsInvalidInShortName(char c)
{
    return (unsigned char)c > 0x7F || FindChar("*?<>|\"+=,;[] ", c) != nullptr;
}

// Whether the short part [part, partEnd) stands for the start of the long one [name, nameEnd).
int FitsStartOf(const char* part, const char* partEnd, const char* name, const char* nameEnd)
{
    for (; part < partEnd; ++part) {
        if (*part == '_') {
            if (name == nameEnd) return 0;
            // (a double-byte character stands for one "_" where the system replaces it)
            if (IsInvalidInShortName(*name) || *name == '_') name = NextChar(name);
            else return 0;
            continue;
        }
        while (name < nameEnd && (*name == ' ' || *name == '.')) ++name;
        if (name == nameEnd || Upper(*name) != Upper(*part)) return 0;
        ++name;
    }
    return 1;
}

// The last dot of [name, end) or end.
const char* LastDot(const char* name, const char* end)
{
    for (const char* p = end; p > name; --p)
        if (p[-1] == '.') return p - 1;
    return end;
}

// Whether the short name is an alias that can have been made of the long name: the start of
// its name, "~" and a tail of digits or letters, and (with its dot) the first three characters
// of its extension.
int IsAliasOf(const char* alias, const char* name)
{
    const char* aliasEnd = alias + TextLength(alias);
    const char* nameEnd = name + TextLength(name);
    const char* aliasDot = LastDot(alias, aliasEnd);
    const char* nameDot = LastDot(name, nameEnd);
    const char* tilde = alias;
    while (tilde < aliasDot && *tilde != '~') ++tilde;
    if (tilde == alias || tilde == aliasDot || tilde + 1 == aliasDot) return 0;
    if (!FitsStartOf(alias, tilde, name, nameDot)) return 0;

    // The extension: its first three characters, no blanks; none for a name without one.
    const char* extension = nameDot < nameEnd ? nameDot + 1 : nameEnd;
    size_t wanted = 0;
    for (const char* p = extension; p < nameEnd && wanted < 3; ++p)
        if (*p != ' ') ++wanted;
    size_t given = aliasDot < aliasEnd ? (size_t)(aliasEnd - aliasDot - 1) : 0;
    return given == wanted && FitsStartOf(aliasDot + (given ? 1 : 0), aliasEnd, extension, nameEnd);
}

// Splits a path at its last backslash into its folder and name (folder MAX_PATH); 0 when it has
// none or the folder does not fit.
int SplitLast(const char* path, char* folder, const char** name)
{
    const char* separator = FindLastSeparator(path);
    if (!separator || (size_t)(separator - path) >= MAX_PATH) return 0;
    CopyBytes(folder, path, (size_t)(separator - path));
    folder[separator - path] = 0;
    *name = separator + 1;
    return 1;
}

}  // namespace

int NamesSameFile(const char* written, const char* path)
{
    if (CompareTextNoCase(written, path) == 0) return 1;
    char shortPath[MAX_PATH], shortWritten[MAX_PATH];
    if (ShortForm(path, shortPath))
        return ShortForm(written, shortWritten) && CompareTextNoCase(shortPath, shortWritten) == 0;
    // The file is gone: a written name that still names a file names another one.
    if (GetFileAttributesA(written) != INVALID_FILE_ATTRIBUTES) return 0;
    char writtenFolder[MAX_PATH], folder[MAX_PATH];
    const char *writtenName, *name;
    if (!SplitLast(written, writtenFolder, &writtenName) || !SplitLast(path, folder, &name)) return 0;
    if (!NamesSameFile(writtenFolder, folder)) return 0;
    return CompareTextNoCase(writtenName, name) == 0 || IsAliasOf(writtenName, name);
}
