// Time stamps of log records shown as UTC ISO 8601 dates and times.
#pragma once
#include <stddef.h>

enum { TIMESTAMP_TEXT_SIZE = 48 };

// Writes the date and time of a time stamp of `length` characters (16 hexadecimal digits, a
// FILETIME) into out, e.g. "1998-07-01T12:00:00Z", with the 100-nanosecond part as a
// fraction of a second when it is not zero ("...:00.5Z"). 0, with "-" written, when the
// text is not 16 hexadecimal digits.
int FormatTimestamp(const char* stamp, size_t length, char* out);
