#include "table_format.h"

#include <windows.h>

#include "paths.h"
#include "runtime/format.h"
#include "runtime/memory.h"
#include "runtime/text.h"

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
    CopyBytes(o.out + o.length, bytes, n);
    o.length += n;
}

void PutRepeated(Output& o, char c, size_t count)
{
    for (; count > 0 && !o.full; --count) Put(o, &c, 1);
}

// The bytes of the text's whole characters within limit bytes, so that neither a cut to the
// buffer nor a precision ever splits a double-byte character.
size_t WholeCharacters(const char* text, size_t limit)
{
    const char* p = text;
    while (*p) {
        const char* next = NextChar(p);
        if ((size_t)(next - text) > limit) break;
        p = next;
    }
    return (size_t)(p - text);
}

void PutText(Output& o, const char* text, size_t length)
{
    for (const char* p = text; p < text + length && !o.full;) {
        const char* next = NextChar(p);
        Put(o, p, (size_t)(next - p));
        p = next;
    }
}

// What may stand between '%' and its conversion letter, as the system's formatter reads it.
struct Spec {
    bool left = false, zero = false, plus = false, space = false;
    size_t width = 0;
    bool hasPrecision = false;
    size_t precision = 0;
    char conversion = 0;
    const char* end = nullptr;   // just after the conversion letter
};

// Digits as a count, held at a bound far beyond any buffer so that it cannot overflow.
const char* ReadCount(const char* p, size_t* count)
{
    *count = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (*count < 1000000) *count = *count * 10 + (size_t)(*p - '0');
    return p;
}

Spec ReadSpec(const char* p)
{
    Spec spec;
    for (;; ++p) {
        if (*p == '-') spec.left = true;
        else if (*p == '0') spec.zero = true;
        else if (*p == '+') spec.plus = true;
        else if (*p == ' ') spec.space = true;
        else if (*p != '#') break;
    }
    p = ReadCount(p, &spec.width);
    if (*p == '.') {
        spec.hasPrecision = true;
        p = ReadCount(p + 1, &spec.precision);
    }
    spec.conversion = *p;
    spec.end = *p ? p + 1 : p;
    return spec;
}

void PutPadded(Output& o, const Spec& spec, const char* sign, const char* digits, size_t length)
{
    size_t body = TextLength(sign) + length;
    size_t pad = spec.width > body ? spec.width - body : 0;
    if (!spec.left && !(spec.zero && !spec.hasPrecision)) PutRepeated(o, ' ', pad);
    Put(o, sign, TextLength(sign));
    if (!spec.left && spec.zero && !spec.hasPrecision) PutRepeated(o, '0', pad);
    PutText(o, digits, length);
    if (spec.left) PutRepeated(o, ' ', pad);
}

void PutNumber(Output& o, const Spec& spec, unsigned number)
{
    bool isSigned = spec.conversion != 'u';
    bool negative = isSigned && (int)number < 0;
    unsigned magnitude = negative ? 0u - number : number;
    const char* sign = negative ? "-" : isSigned && spec.plus ? "+" : isSigned && spec.space ? " " : "";
    char digits[16];
    int n = FormatText(digits, sizeof digits, "%u", magnitude);
    if (spec.hasPrecision && spec.precision == 0 && magnitude == 0) n = 0;
    // A precision asks for at least that many digits.
    size_t zeros = spec.hasPrecision && spec.precision > (size_t)n ? spec.precision - (size_t)n : 0;
    char* text = (char*)AllocateBlock(zeros + (size_t)n + 1);
    if (!text) return;
    FillBytes(text, '0', zeros);
    CopyBytes(text + zeros, digits, (size_t)n);
    PutPadded(o, spec, sign, text, zeros + (size_t)n);
    FreeBlock(text);
}

void PutString(Output& o, const Spec& spec, const char* text)
{
    size_t length = spec.hasPrecision ? WholeCharacters(text, spec.precision) : TextLength(text);
    Spec blanks = spec;
    blanks.zero = false;   // a text is padded with blanks
    PutPadded(o, blanks, "", text, length);
}

}  // namespace

void FormatTableText(char* out, size_t size, const char* format, const TableArg* args, int count)
{
    if (!out || size == 0) return;
    Output o = {out, size, 0, false};
    int next = 0;
    for (const char* p = format ? format : ""; *p && !o.full;) {
        if (*p != '%') {
            const char* after = NextChar(p);
            Put(o, p, (size_t)(after - p));
            p = after;
            continue;
        }
        if (p[1] == '%') {
            Put(o, "%", 1);
            p += 2;
            continue;
        }
        Spec spec = ReadSpec(p + 1);
        char c = spec.conversion;
        bool numberWanted = c == 'd' || c == 'i' || c == 'u';
        bool textWanted = c == 's';
        if (next < count && ((numberWanted && !args[next].isText) || (textWanted && args[next].isText))) {
            if (textWanted) PutString(o, spec, args[next].text);
            else PutNumber(o, spec, args[next].number);
            ++next;
            p = spec.end;
            continue;
        }
        Put(o, "%", 1);   // not a conversion this text may have: the percent sign stays
        ++p;
    }
    out[o.length] = 0;
}
