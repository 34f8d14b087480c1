#include "copy_names.h"

#include <windows.h>

#include "paths.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace {

// The last dot of a name, or null.
const char* FindLastDot(const char* name)
{
    const char* last = nullptr;
    for (const char* p = name; *p; p = NextChar(p))
        if (*p == '.') last = p;
    return last;
}

}  // namespace

// "folder\name" (just the name when the folder is empty) into a MAX_PATH buffer; 0 when it
// does not fit.
int JoinPath(char* out, const char* folder, const char* name)
{
    size_t f = TextLength(folder), n = TextLength(name);
    if (f + (f ? 1 : 0) + n >= MAX_PATH) return 0;
    CopyBytes(out, folder, f);
    if (f) out[f++] = '\\';
    CopyBytes(out + f, name, n + 1);
    return 1;
}

int AppendText(char* path, const char* text)
{
    size_t p = TextLength(path), t = TextLength(text);
    if (p + t >= MAX_PATH) return 0;
    CopyBytes(path + p, text, t + 1);
    return 1;
}

// Splits a pattern at its last backslash into folder and name; the folder is empty when the
// pattern has none.
void SplitPattern(const char* pattern, char* folder, char* name)
{
    const char* last = FindLastSeparator(pattern);
    if (!last) {
        folder[0] = 0;
        CopyText(name, pattern);
        return;
    }
    CopyBytes(folder, pattern, (size_t)(last - pattern));
    folder[last - pattern] = 0;
    CopyText(name, last + 1);
}

// The target name of a source file by the target pattern's name: a base starting with "*"
// takes the source's base, an extension starting with ".*" the source's extension.
int TargetName(const char* namePattern, const char* sourceName, char* out)
{
    const char* patternDot = FindLastDot(namePattern);
    const char* patternExt = patternDot ? patternDot : namePattern + TextLength(namePattern);
    const char* sourceDot = FindLastDot(sourceName);
    const char* sourceExt = sourceDot ? sourceDot : sourceName + TextLength(sourceName);

    const char* base = namePattern;
    size_t baseLength = (size_t)(patternExt - namePattern);
    if (namePattern[0] == '*') {
        base = sourceName;
        baseLength = (size_t)(sourceExt - sourceName);
    }
    const char* ext = (patternExt[0] == '.' && patternExt[1] == '*') ? sourceExt : patternExt;
    size_t extLength = TextLength(ext);
    if (baseLength + extLength >= MAX_PATH) return 0;
    CopyBytes(out, base, baseLength);
    CopyBytes(out + baseLength, ext, extLength + 1);
    return 1;
}

// The long form of a folder for a record, or with the disk's letter case for a shared item,
// whose SharedDLLs value is named by it.
char* LongFolder(char* folder, unsigned* capacity, int shared)
{
    return shared ? GetLongPath(folder, capacity) : GetLongPathForComparison(folder, capacity);
}

// The long form of a path whose last component does not exist yet: the long form of its
// folder and the name as given, which the new item takes as its long name. A record made
// before its item exists must read as it will once the item is there, or the session would
// not know it again. Paths whose long form does not fit stay as given.
void LongFormOfNewItem(const char* path, char* out, int shared)
{
    CopyText(out, path);
    char* last = FindLastSeparator(out);
    if (!last) return;
    const char* name = path + (last + 1 - out);
    size_t nameLength = TextLength(name);
    *last = 0;
    unsigned capacity = (unsigned)(MAX_PATH - 1 - nameLength);
    if (out[0] && !LongFolder(out, &capacity, shared)) {
        CopyText(out, path);
        return;
    }
    size_t folderLength = TextLength(out);
    out[folderLength] = '\\';
    CopyBytes(out + folderLength + 1, name, nameLength + 1);
}
