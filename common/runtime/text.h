// The programs' operations on NUL-terminated 8-bit texts. Comparisons and searches work on
// bytes, as the system's paths and the string tables are compared; the letter-case folding
// is that of the ASCII letters alone, whatever the code page.
#pragma once
#include <stddef.h>

size_t TextLength(const char* text);
// Copies from, its NUL included, to to; returns to.
char* CopyText(char* to, const char* from);
// Copies from, its NUL included, to the end of the text at to; returns to.
char* AppendToText(char* to, const char* from);

// <0, 0 or >0 as a sorts before, with or after b, byte by byte as unsigned values.
int CompareText(const char* a, const char* b);
// The same over the first count bytes at most.
int CompareTextStart(const char* a, const char* b, size_t count);
// As CompareText and CompareTextStart with the ASCII capitals taken as small letters.
int CompareTextNoCase(const char* a, const char* b);
int CompareTextStartNoCase(const char* a, const char* b, size_t count);

// The first byte c (taken as char) of the text, the terminating NUL included when c is 0;
// null when there is none.
const char* FindChar(const char* text, int c);
char* FindChar(char* text, int c);
// The first place where part stands in the text (the text itself for an empty part), or null.
const char* FindSubtext(const char* text, const char* part);
char* FindSubtext(char* text, const char* part);

// A decimal number at the start of the text: leading white space and a sign are taken, the
// number ends at the first byte that is no digit, no digits give 0. A value beyond the range
// gives the nearest end of it. ReadUnsignedDecimal takes a minus sign as negation modulo 2^32
// of the magnitude, as the C library's reading of an unsigned number does.
long ReadDecimal(const char* text);
unsigned long ReadUnsignedDecimal(const char* text);
