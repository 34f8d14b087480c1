#include "remover_args.h"

#include <cstring>

int ReadArgument(const char* commandLine, const char* key, char* value)
{
    value[0] = 0;
    const char* found = commandLine ? strstr(commandLine, key) : nullptr;
    if (!found) return 0;
    const char* start = found + strlen(key);
    // The character passed over may be the end of the line itself.
    if (*start) ++start;
    const char* quote = strchr(start, '"');
    size_t length = quote ? (size_t)(quote - start) : strlen(start);
    if (length >= ARGUMENT_VALUE_SIZE) return 1;
    memcpy(value, start, length);
    value[length] = 0;
    return 1;
}
