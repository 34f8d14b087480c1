/*
 * Converts string-table text to an int that is held within range.
 */
#include "setup_text.h"

#include <limits.h>

int TextToInt(const char* text)
{
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Holding the value at 2147483648 keeps long digit strings from overflowing, and its
        // negative is exactly INT_MIN.
        if (value > (long long)INT_MAX + 1) value = (long long)INT_MAX + 1;
    }
    if (negative) return (int)-value;
    return value > INT_MAX ? INT_MAX : (int)value;
}
