// Reading numbers from string-table entries.
#pragma once

// Decimal text-to-integer conversion: leading blanks and a sign accepted, the conversion stops
// at the first non-digit, no digits (or a null text) give 0. Values beyond the int range are
// held at its ends.
int TextToInt(const char* text);
