#include "optional_strings.h"

#include <stdlib.h>
#include <string.h>

#include "string_file.h"

namespace {

// Blank as the remover's tables count it: nothing but white space up to the first line feed.
int IsBlank(const char* text)
{
    for (; text && *text && *text != '\n'; ++text)
        if (!strchr(" \t\v\f\r", *text)) return 0;
    return 1;
}

}  // namespace

void MapOptionalStrings(CStringFile* file, const OptionalString* table, int count)
{
    for (int i = 0; i < count; ++i) {
        char** var = table[i].var;
        if (*var) continue;
        if (file) file->MapString(table[i].name, var);
        if (*var && !IsBlank(*var)) continue;
        free(*var);
        size_t length = strlen(table[i].builtIn);
        *var = (char*)malloc(length + 1);
        if (*var) memcpy(*var, table[i].builtIn, length + 1);
    }
}
