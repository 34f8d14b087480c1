// The constructors of the program's static objects, in the order the linker lists them: run
// once by the programs' own start-up before anything else.
#pragma once

extern "C" void (*__CTOR_LIST__[])();

inline void RunStaticConstructors()
{
    // The list starts with -1 (its length unknown) or the count, ends with a null pointer, and
    // is run from its end, as the toolchain's own start-up runs it.
    unsigned long count = (unsigned long)__CTOR_LIST__[0];
    if (count == (unsigned long)-1)
        for (count = 0; __CTOR_LIST__[count + 1]; ++count) {
        }
    for (unsigned long i = count; i >= 1; --i) __CTOR_LIST__[i]();
}
