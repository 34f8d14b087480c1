#include "text_format.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace {

// Widths and precisions beyond any buffer are all the same: the result is cut to fit anyway.
const size_t kFieldLimit = 1u << 20;

struct Output {
    char* out;
    size_t size;   // of the buffer, the NUL included
    size_t used;
};

void Put(Output* o, const char* text, size_t length)
{
    size_t room = o->size - 1 - o->used;
    if (length > room) length = room;
    CopyBytes(o->out + o->used, text, length);
    o->used += length;
}

void PutSpaces(Output* o, size_t count)
{
    static const char spaces[] = "                                ";
    while (count > 0 && o->used < o->size - 1) {
        size_t n = count < sizeof spaces - 1 ? count : sizeof spaces - 1;
        Put(o, spaces, n);
        count -= n;
    }
}

size_t ReadNumber(const char** p)
{
    size_t value = 0;
    for (; **p >= '0' && **p <= '9'; ++*p)
        if (value < kFieldLimit) value = value * 10 + (size_t)(**p - '0');
    return value;
}

// A string conversion at p (just after its "%"), read as the system's formatter reads one:
// the flags "-", "#" and "0" in that order, a width, a precision after ".", then "s". Returns
// the position after the "s", or null when the text there is no string conversion.
struct StringConversion {
    int leftAlign;
    size_t width;
    size_t precision;   // 0: the whole text
};

const char* ParseStringConversion(const char* p, StringConversion* c)
{
    c->leftAlign = 0;
    if (*p == '-') {
        c->leftAlign = 1;
        ++p;
    }
    if (*p == '#') ++p;   // no meaning for a text
    if (*p == '0') ++p;   // a text is padded with blanks all the same
    c->width = ReadNumber(&p);
    c->precision = 0;
    if (*p == '.') {
        ++p;
        c->precision = ReadNumber(&p);
    }
    return *p == 's' ? p + 1 : nullptr;
}

void PutConverted(Output* o, const StringConversion& c, const char* name)
{
    size_t length = TextLength(name);
    if (c.precision && c.precision < length) length = c.precision;
    size_t padding = c.width > length ? c.width - length : 0;
    if (!c.leftAlign) PutSpaces(o, padding);
    Put(o, name, length);
    if (c.leftAlign) PutSpaces(o, padding);
}

}  // namespace

char* FormatWithName(char* out, size_t outSize, const char* format, const char* name)
{
    if (!out || outSize == 0) return out;
    Output o = { out, outSize, 0 };
    int nameUsed = 0;
    for (const char* p = format ? format : ""; *p;) {
        if (p[0] == '%' && p[1] == '%') {
            Put(&o, "%", 1);
            p += 2;
            continue;
        }
        StringConversion c;
        const char* after = p[0] == '%' ? ParseStringConversion(p + 1, &c) : nullptr;
        if (!after) {
            Put(&o, p, 1);
            ++p;
            continue;
        }
        if (!nameUsed && name) PutConverted(&o, c, name);
        nameUsed = 1;
        p = after;
    }
    out[o.used] = '\0';
    return out;
}
