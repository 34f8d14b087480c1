// One entry of a program's table of named strings: the global variable that receives the
// value and the name under which the string table file stores it (84 bytes on Win32).
#pragma once

enum { NAMED_STRING_NAME_SIZE = 80 };

struct NamedString {
    char** var;
    char name[NAMED_STRING_NAME_SIZE];
};

static_assert(sizeof(void*) != 4 || sizeof(NamedString) == 84, "a table entry is 84 bytes on Win32");
