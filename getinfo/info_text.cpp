/*
 * Writes text or a decimal number into the caller's buffer without the C runtime, ending it with a
 * zero.
 */
#include "info_text.h"

#include "getinfo.h"

const char kNotDetected[] = "Not Detected";

void WriteInfoText(char* buffer, const char* text)
{
    int i = 0;
    for (; text[i] && i < GETINFO_TEXT_SIZE - 1; ++i) buffer[i] = text[i];
    buffer[i] = 0;
}

void WriteInfoNumber(char* buffer, int number)
{
    char digits[16];
    int count = 0;
    // Negating as unsigned also holds for the lowest int: -2147483648 gives 2147483648.
    unsigned magnitude = number < 0 ? 0u - (unsigned)number : (unsigned)number;
    do {
        digits[count++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    int at = 0;
    if (number < 0) buffer[at++] = '-';
    while (count) buffer[at++] = digits[--count];
    buffer[at] = 0;
}
