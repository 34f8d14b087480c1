#include "table_format.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

TableArg NumberArg(unsigned number)
{
    TableArg arg = {0, number, nullptr};
    return arg;
}

TableArg TextArg(const char* text)
{
    TableArg arg = {1, 0, text ? text : ""};
    return arg;
}

namespace {

struct Output {
    char* out;
    size_t size;
    size_t length;
    bool full;
};

// Appends n bytes that belong together (one character); nothing once a character did not fit.
void Put(Output& o, const char* bytes, size_t n)
{
    if (o.full || o.length + n >= o.size) {
        o.full = true;
        return;
    }
    memcpy(o.out + o.length, bytes, n);
    o.length += n;
}

// Appends a text character by character, so that a cut never splits a double-byte character.
void PutText(Output& o, const char* text)
{
    while (*text && !o.full) {
        size_t n = IsDBCSLeadByte((BYTE)*text) && text[1] ? 2 : 1;
        Put(o, text, n);
        text += n;
    }
}

}  // namespace

void FormatTableText(char* out, size_t size, const char* format, const TableArg* args, int count)
{
    if (!out || size == 0) return;
    Output o = {out, size, 0, false};
    int next = 0;
    for (const char* p = format ? format : ""; *p && !o.full;) {
        if (*p != '%') {
            size_t n = IsDBCSLeadByte((BYTE)*p) && p[1] ? 2 : 1;
            Put(o, p, n);
            p += n;
            continue;
        }
        char c = p[1];
        if (c == '%') {
            Put(o, "%", 1);
            p += 2;
            continue;
        }
        bool numberWanted = c == 'd' || c == 'i' || c == 'u';
        bool textWanted = c == 's';
        if (next < count && ((numberWanted && !args[next].isText) || (textWanted && args[next].isText))) {
            if (textWanted) {
                PutText(o, args[next].text);
            } else {
                char number[16];
                if (c == 'u') snprintf(number, sizeof number, "%u", args[next].number);
                else snprintf(number, sizeof number, "%d", (int)args[next].number);
                PutText(o, number);
            }
            ++next;
            p += 2;
            continue;
        }
        Put(o, "%", 1);   // not a conversion this text may have: the percent sign stays
        ++p;
    }
    out[o.length] = 0;
}
