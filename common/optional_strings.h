// Named strings that a program looks up but does not require: names added after the first
// string tables were made. A table that lacks one (or holds it blank) gets the built-in English
// text, so every table made for the earlier names keeps working.
#pragma once

class CStringFile;

struct OptionalString {
    char** var;
    const char* name;
    const char* builtIn;
};

// Looks up every name of the table in the file; a missing or blank one takes a heap copy of
// its built-in text. A null file gives every name its built-in text.
void MapOptionalStrings(CStringFile* file, const OptionalString* table, int count);
