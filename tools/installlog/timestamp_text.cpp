/*
 * Turns the hexadecimal FILETIME of a log record into ISO 8601 text. FormatTimestamp reads the
 * digits into a tick count, splits it into days, seconds of the day and a fraction, and has
 * DateOfDay turn the day number into a calendar date. It uses integer arithmetic throughout and no
 * time zone or C library calendar.
 */
#include "timestamp_text.h"

#include <stdio.h>
#include <string.h>

namespace {

const unsigned long long kTicksPerSecond = 10000000ull;
// Days from 1 January 1601 to 1 January 1970.
const long long kDaysBefore1970 = 134774;

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Date {
    long long year;
    unsigned month, day;
};

// Proleptic Gregorian date of a day number counted from 1 January 1970.
Date DateOfDay(long long days)
{
    // Years are counted from 1 March so that a leap day falls at the end of its year. Day 0 gives
    // z = 719468, era 4, day of era 135080, year of era 369 and day of year 306; that is month 10
    // from March, hence January, and 369 + 1600 + 1 = 1970.
    long long z = days + 719468;   // days from 1 March of year 0
    // Division truncates towards zero, so negative values are shifted first to round down. An era
    // is 400 years, 146097 days.
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long dayOfEra = z - era * 146097;
    long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    long long monthFromMarch = (5 * dayOfYear + 2) / 153;
    Date date;
    date.day = (unsigned)(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    date.month = (unsigned)(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    date.year = yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

}  // namespace

int FormatTimestamp(const char* stamp, size_t length, char* out)
{
    // Written first, so that each early return below leaves "-" in out.
    strcpy(out, "-");
    if (length != 16) return 0;
    unsigned long long ticks = 0;
    for (size_t i = 0; i < length; ++i) {
        int digit = HexValue(stamp[i]);
        if (digit < 0) return 0;
        ticks = ticks << 4 | (unsigned)digit;
    }
    unsigned long long seconds = ticks / kTicksPerSecond;
    unsigned fraction = (unsigned)(ticks % kTicksPerSecond);
    long long days = (long long)(seconds / 86400);
    unsigned secondOfDay = (unsigned)(seconds % 86400);
    Date date = DateOfDay(days - kDaysBefore1970);

    // Four digits are the least width for the year: the largest stamps reach five-digit years,
    // which still fit the buffer.
    int n = snprintf(out, TIMESTAMP_TEXT_SIZE, "%04lld-%02u-%02uT%02u:%02u:%02u", date.year, date.month,
                     date.day, secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
    if (fraction) {
        char digits[8];
        snprintf(digits, sizeof digits, "%07u", fraction);
        // Drops trailing zeros: 5000000 becomes ".5" and 0000001 stays ".0000001". The fraction is
        // not zero here, so the loop meets another digit before the start.
        size_t used = 7;
        while (digits[used - 1] == '0') --used;
        digits[used] = 0;
        n += snprintf(out + n, TIMESTAMP_TEXT_SIZE - n, ".%s", digits);
    }
    snprintf(out + n, TIMESTAMP_TEXT_SIZE - n, "Z");
    return 1;
}
