// The programs' formatting of texts into bounded buffers. A format holds text and
// conversions: "%" [flags -+ 0#] [width or *] [. precision or .*] [h or l] then d or i (int),
// u, x, X, o (unsigned), c (a character), s (a text; null prints "(null)") or % (the sign
// itself). Flags, width and precision mean what they mean to the C
// library's formatting; a conversion it does not know is written out as it stands.
#pragma once
#include <stdarg.h>
#include <stddef.h>

// Writes at most size - 1 bytes of the formatted text and a NUL (nothing when size is 0).
// Returns the length of the whole formatted text, which is size or more when it was cut.
int FormatText(char* buffer, size_t size, const char* format, ...);
int FormatTextList(char* buffer, size_t size, const char* format, va_list args);
