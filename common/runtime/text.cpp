/*
 * Measures, copies, compares and searches NUL-terminated byte texts and reads decimal numbers from
 * them. Each function walks the bytes itself and takes its pointers as given: texts must not be
 * null, and a destination must have room for the result and its NUL. The writable forms of the
 * searches hand over to the const ones, and both number readers rest on ReadMagnitude, each with
 * its own limit.
 */
#include "runtime/text.h"

#include <limits.h>

namespace {

// The parameter is unsigned so that bytes above 127 stay positive and pass through unchanged.
int FoldCase(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

int IsWhiteSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The magnitude of a decimal number after white space and sign, clamped to limit (reached
// also sets *overflow).
unsigned long ReadMagnitude(const char* text, int* negative, unsigned long limit, int* overflow)
{
    const char* p = text;
    while (IsWhiteSpace(*p)) ++p;
    *negative = 0;
    // One sign at most is taken: "-5" reads as 5 with negative set, while "+-5" stops at the
    // second sign and gives 0.
    if (*p == '+' || *p == '-') *negative = *p++ == '-';
    unsigned long value = 0;
    *overflow = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        unsigned digit = (unsigned)(*p - '0');
        // The test comes before the multiplication, which could wrap. With a limit of 4294967295
        // and a value of 429496729, a digit 5 still fits, but for 6 the quotient is 429496728 and
        // the value is clamped. Once set, overflow holds for the remaining digits.
        if (*overflow || value > (limit - digit) / 10) {
            *overflow = 1;
            value = limit;
        } else {
            value = value * 10 + digit;
        }
    }
    return value;
}

}  // namespace

size_t TextLength(const char* text)
{
    const char* p = text;
    while (*p) ++p;
    return (size_t)(p - text);
}

char* CopyText(char* to, const char* from)
{
    char* p = to;
    while ((*p++ = *from++) != 0) {
    }
    return to;
}

char* AppendToText(char* to, const char* from)
{
    CopyText(to + TextLength(to), from);
    return to;
}

int CompareText(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    while (*x && *x == *y) ++x, ++y;
    return (int)*x - (int)*y;
}

int CompareTextStart(const char* a, const char* b, size_t count)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (; count; --count, ++x, ++y) {
        if (*x != *y) return (int)*x - (int)*y;
        // Both bytes are equal here, so a NUL in one means that both texts have ended.
        if (!*x) return 0;
    }
    return 0;
}

int CompareTextNoCase(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    while (*x && FoldCase(*x) == FoldCase(*y)) ++x, ++y;
    return FoldCase(*x) - FoldCase(*y);
}

int CompareTextStartNoCase(const char* a, const char* b, size_t count)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (; count; --count, ++x, ++y) {
        if (FoldCase(*x) != FoldCase(*y)) return FoldCase(*x) - FoldCase(*y);
        if (!*x) return 0;
    }
    return 0;
}

const char* FindChar(const char* text, int c)
{
    for (;; ++text) {
        // Compared before the end is tested, so that a search for 0 finds the terminating NUL.
        if (*text == (char)c) return text;
        if (!*text) return nullptr;
    }
}

char* FindChar(char* text, int c)
{
    return const_cast<char*>(FindChar(static_cast<const char*>(text), c));
}

const char* FindSubtext(const char* text, const char* part)
{
    if (!*part) return text;
    for (; *text; ++text) {
        // Every start is tried afresh: "aab" in "aaab" fails at the first byte and is found at the
        // second.
        const char* t = text;
        const char* p = part;
        while (*p && *t == *p) ++t, ++p;
        if (!*p) return text;
    }
    return nullptr;
}

char* FindSubtext(char* text, const char* part)
{
    return const_cast<char*>(FindSubtext(static_cast<const char*>(text), part));
}

long ReadDecimal(const char* text)
{
    int negative, overflow;
    // A negative number may reach one further than a positive one.
    unsigned long magnitude = ReadMagnitude(text, &negative, (unsigned long)LONG_MAX + 1, &overflow);
    (void)overflow;
    // The lowest long is returned by name because its magnitude cannot be held in a long and then
    // negated.
    if (negative) return magnitude > (unsigned long)LONG_MAX ? LONG_MIN : -(long)magnitude;
    return magnitude > (unsigned long)LONG_MAX ? LONG_MAX : (long)magnitude;
}

unsigned long ReadUnsignedDecimal(const char* text)
{
    int negative, overflow;
    unsigned long magnitude = ReadMagnitude(text, &negative, ULONG_MAX, &overflow);
    // Overflow comes before the sign: a number too large gives ULONG_MAX even after a minus, while
    // "-1" gives it by negation.
    if (overflow) return ULONG_MAX;
    return negative ? 0ul - magnitude : magnitude;
}
