// The path helpers of the install log code, for the Linux build of the log tool: a single-byte
// code page (no lead bytes), ASCII lower-casing, and no long names (the recorded paths are
// Windows paths that do not exist here, so they stay as they are).
#include "paths.h"

const char* NextChar(const char* p)
{
    return (p && *p) ? p + 1 : p;
}

char* NextChar(char* p)
{
    return (p && *p) ? p + 1 : p;
}

void LowerCaseText(char* text)
{
    if (!text) return;
    for (char* p = text; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = (char)(*p - 'A' + 'a');
}

char* GetLongPath(char* path, unsigned*)
{
    return path;
}

char* GetLongPathForComparison(char* path, unsigned*)
{
    return path;
}
