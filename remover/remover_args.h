// The remover's command line: "/s:" and "/u:", each followed by a path in double quotes,
// in any order; each is found by its first occurrence, case-sensitively.
#pragma once

// Size of the variables that receive an argument value.
enum { ARGUMENT_VALUE_SIZE = 264 };

// Reads the value of key (such as "/s:") into value, a buffer of ARGUMENT_VALUE_SIZE bytes,
// and returns 1; returns 0 with value emptied when the key does not occur. The value starts
// one character after the key (that character, the opening quote, is passed over unchecked)
// and ends before the next double quote or at the end of the line. A value too long for the
// buffer is refused: value is left empty (a cut path could name some other file).
int ReadArgument(const char* commandLine, const char* key, char* value);
