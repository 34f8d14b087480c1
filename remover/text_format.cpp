#include "text_format.h"

#include <string.h>

static void Put(char* out, size_t outSize, size_t* used, const char* text, size_t length)
{
    size_t room = outSize - 1 - *used;
    if (length > room) length = room;
    memcpy(out + *used, text, length);
    *used += length;
}

char* FormatWithName(char* out, size_t outSize, const char* format, const char* name)
{
    if (!out || outSize == 0) return out;
    size_t used = 0;
    int nameUsed = 0;
    for (const char* p = format ? format : ""; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            Put(out, outSize, &used, "%", 1);
            ++p;
        } else if (p[0] == '%' && p[1] == 's') {
            if (!nameUsed && name) Put(out, outSize, &used, name, strlen(name));
            nameUsed = 1;
            ++p;
        } else {
            Put(out, outSize, &used, p, 1);
        }
    }
    out[used] = '\0';
    return out;
}
