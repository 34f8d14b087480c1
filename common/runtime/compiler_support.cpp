// The four functions the compiler calls for copies, fills and comparisons it does not write
// out inline (structure copies, large arrays, CopyBytes and its kin). Linked only into the
// shipped programs, which have no C runtime; every other program gets them from its own.
// Built without the compiler's built-ins, so that these loops are not turned back into calls
// of themselves.
#include <stddef.h>

extern "C" {

void* memcpy(void* to, const void* from, size_t count)
{
    unsigned char* t = static_cast<unsigned char*>(to);
    const unsigned char* f = static_cast<const unsigned char*>(from);
    while (count--) *t++ = *f++;
    return to;
}

void* memmove(void* to, const void* from, size_t count)
{
    unsigned char* t = static_cast<unsigned char*>(to);
    const unsigned char* f = static_cast<const unsigned char*>(from);
    if (t < f) {
        while (count--) *t++ = *f++;
    } else {
        while (count--) t[count] = f[count];
    }
    return to;
}

void* memset(void* to, int byte, size_t count)
{
    unsigned char* t = static_cast<unsigned char*>(to);
    while (count--) *t++ = (unsigned char)byte;
    return to;
}

int memcmp(const void* a, const void* b, size_t count)
{
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    for (; count; --count, ++x, ++y)
        if (*x != *y) return (int)*x - (int)*y;
    return 0;
}

}
