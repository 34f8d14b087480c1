#include "remover_args.h"
#include "runtime/memory.h"
#include "runtime/text.h"

int ReadArgument(const char* commandLine, const char* key, char* value)
{
    value[0] = 0;
    const char* found = commandLine ? FindSubtext(commandLine, key) : nullptr;
    if (!found) return 0;
    const char* start = found + TextLength(key);
    // The character passed over may be the end of the line itself.
    if (*start) ++start;
    const char* quote = FindChar(start, '"');
    size_t length = quote ? (size_t)(quote - start) : TextLength(start);
    if (length >= ARGUMENT_VALUE_SIZE) return 1;
    CopyBytes(value, start, length);
    value[length] = 0;
    return 1;
}
