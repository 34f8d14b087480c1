/*
 * Expands a printf-style format into a buffer of fixed size. FormatText gathers its arguments for
 * FormatTextList, which copies plain bytes and parses each conversion into a Conversion. PutNumber
 * turns integers into digits with a sign or base prefix, and PutField lays out prefix, zeros, body
 * and padding. All output passes through PutByte, which counts a byte even when there is no room
 * to store it, so the result is the length of the whole text and the NUL can be placed last.
 */
#include "runtime/format.h"

namespace {

// Where formatted bytes go: the buffer while it has room (one byte is kept for the NUL),
// and the count of every byte either way.
struct Output {
    char* buffer;
    size_t room;
    size_t length;
};

void PutByte(Output* o, char c)
{
    if (o->length < o->room) o->buffer[o->length] = c;
    ++o->length;
}

void PutRepeated(Output* o, char c, int count)
{
    for (; count > 0; --count) PutByte(o, c);
}

void PutBytes(Output* o, const char* text, int count)
{
    for (int i = 0; i < count; ++i) PutByte(o, text[i]);
}

struct Conversion {
    int leftAlign;
    int plus;
    int space;
    int zeroPad;
    int alternate;
    int width;
    int precision;   // -1 when none is given
};

// Writes a field's body (prefix, zeros and digits or text) with the width's padding.
void PutField(Output* o, const Conversion& c, const char* prefix, int prefixLength, int zeros, const char* body,
              int bodyLength)
{
    int used = prefixLength + zeros + bodyLength;
    // The padding goes to one of three places. For -42 in a width of 6, pad is 3: blanks come
    // before the sign ("   -42"), zeros between sign and digits ("-00042"), and left alignment
    // puts blanks last ("-42   ").
    int pad = c.width > used ? c.width - used : 0;
    if (!c.leftAlign && !c.zeroPad) PutRepeated(o, ' ', pad);
    PutBytes(o, prefix, prefixLength);
    if (!c.leftAlign && c.zeroPad) PutRepeated(o, '0', pad);
    PutRepeated(o, '0', zeros);
    PutBytes(o, body, bodyLength);
    if (c.leftAlign) PutRepeated(o, ' ', pad);
}

// Enough for a long in octal where a long has 64 bits.
const int kMostDigits = 24;

// Digits of value in the base, written at the end of digits[kMostDigits]; returns how many.
int Digits(unsigned long value, unsigned base, int upper, char* digits)
{
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    int count = 0;
    // The body runs once even for 0, which so gets its one digit. Digits come out lowest first and
    // fill the array from its end: 255 in base 16 fills places 23 and 22 and returns 2, so the
    // caller finds the text at digits + 22.
    do {
        digits[kMostDigits - 1 - count++] = set[value % base];
        value /= base;
    } while (value);
    return count;
}

// The sign comes apart from the magnitude, so one unsigned digit loop serves all types. The
// Conversion is taken by value because zeroPad may be cleared here.
void PutNumber(Output* o, Conversion c, unsigned long magnitude, int negative, char type)
{
    unsigned base = type == 'x' || type == 'X' ? 16 : type == 'o' ? 8 : 10;
    char digits[kMostDigits];
    int count = Digits(magnitude, base, type == 'X', digits);
    const char* body = digits + kMostDigits - count;
    // An explicit precision of 0 prints no digit for 0 (octal's alternate form still has one).
    if (c.precision == 0 && magnitude == 0) count = 0;
    int zeros = c.precision > count ? c.precision - count : 0;
    // The alternate form of octal needs a leading 0, added only when none is there yet: 8 gives
    // "010", 0 stays "0", and 8 with a precision of 5 is already "00010".
    if (type == 'o' && c.alternate && zeros == 0 && (count == 0 || body[0] != '0')) zeros = 1;

    char prefix[2];
    int prefixLength = 0;
    if (type == 'd' || type == 'i') {
        if (negative) prefix[prefixLength++] = '-';
        else if (c.plus) prefix[prefixLength++] = '+';
        else if (c.space) prefix[prefixLength++] = ' ';
    } else if ((type == 'x' || type == 'X') && c.alternate && magnitude) {
        // The type letter itself is the second byte, so "X" gives "0X" beside capital digits. A
        // value of 0 gets no prefix.
        prefix[prefixLength++] = '0';
        prefix[prefixLength++] = type;
    }
    if (c.precision >= 0) c.zeroPad = 0;   // a precision sets the digits; the width is blanks
    PutField(o, c, prefix, prefixLength, zeros, body, count);
}

}  // namespace

// Arguments are taken in the order width, precision, value. The list is used up here, so a caller
// that needs it again must copy it beforehand.
int FormatTextList(char* buffer, size_t size, const char* format, va_list args)
{
    // A size of 4 gives a room of 3: "hello" stores "hel" and a NUL, and 5 is returned. With size
    // 0 the buffer is not touched.
    Output o = {buffer, size ? size - 1 : 0, 0};
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            PutByte(&o, *p);
            continue;
        }
        const char* start = p++;
        Conversion c = {0, 0, 0, 0, 0, 0, -1};
        for (;; ++p) {
            if (*p == '-') c.leftAlign = 1;
            else if (*p == '+') c.plus = 1;
            else if (*p == ' ') c.space = 1;
            else if (*p == '0') c.zeroPad = 1;
            else if (*p == '#') c.alternate = 1;
            else break;
        }
        if (*p == '*') {
            c.width = va_arg(args, int);
            if (c.width < 0) {
                c.leftAlign = 1;
                c.width = -c.width;
            }
            ++p;
        } else {
            for (; *p >= '0' && *p <= '9'; ++p) c.width = c.width * 10 + (*p - '0');
        }
        if (*p == '.') {
            ++p;
            // A point without digits after it means a precision of 0, not a missing one.
            c.precision = 0;
            if (*p == '*') {
                c.precision = va_arg(args, int);
                if (c.precision < 0) c.precision = -1;
                ++p;
            } else {
                for (; *p >= '0' && *p <= '9'; ++p) c.precision = c.precision * 10 + (*p - '0');
            }
        }
        int isLong = 0;
        if (*p == 'h') {
            ++p;
            if (*p == 'h') ++p;
        } else if (*p == 'l') {
            isLong = 1;
            ++p;
        }
        if (c.leftAlign) c.zeroPad = 0;
        switch (*p) {
        case 'd':
        case 'i': {
            long value = isLong ? va_arg(args, long) : va_arg(args, int);
            // Negating as unsigned also works for the lowest long, whose magnitude does not fit in
            // a long.
            unsigned long magnitude = value < 0 ? 0ul - (unsigned long)value : (unsigned long)value;
            PutNumber(&o, c, magnitude, value < 0, *p);
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            unsigned long value = isLong ? va_arg(args, unsigned long) : va_arg(args, unsigned);
            PutNumber(&o, c, value, 0, *p);
            break;
        }
        case 'c': {
            char ch = (char)va_arg(args, int);
            c.zeroPad = 0;
            PutField(&o, c, "", 0, 0, &ch, 1);
            break;
        }
        case 's': {
            const char* text = va_arg(args, const char*);
            if (!text) text = "(null)";
            int length = 0;
            while (text[length] && (c.precision < 0 || length < c.precision)) ++length;
            c.zeroPad = 0;
            PutField(&o, c, "", 0, 0, text, length);
            break;
        }
        case '%':
            PutByte(&o, '%');
            break;
        default:
            // Not a conversion: the text stands as written (a lone "%" at the end included).
            for (const char* q = start; q <= p && *q; ++q) PutByte(&o, *q);
            // The format ended inside a conversion. Stepping back lets the loop's own ++p land on
            // the NUL again and stop, instead of running past it.
            if (!*p) --p;
            break;
        }
    }
    if (size) buffer[o.length < o.room ? o.length : o.room] = 0;
    return (int)o.length;
}

int FormatText(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int length = FormatTextList(buffer, size, format, args);
    va_end(args);
    return length;
}
