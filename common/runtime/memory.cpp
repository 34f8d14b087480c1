#include "runtime/memory.h"

#ifdef _WIN32
#include <windows.h>

// The process heap is there from the first instruction and serializes its callers, so every
// thread allocates from it without set-up of the programs' own.
void* AllocateBlock(size_t size)
{
    return HeapAlloc(GetProcessHeap(), 0, size);
}

void* AllocateZeroedBlock(size_t count, size_t size)
{
    if (size && count > (size_t)-1 / size) return nullptr;
    return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, count * size);
}

void* ResizeBlock(void* block, size_t size)
{
    if (!block) return AllocateBlock(size);
    return HeapReAlloc(GetProcessHeap(), 0, block, size);
}

void FreeBlock(void* block)
{
    if (block) HeapFree(GetProcessHeap(), 0, block);
}

#else
// The packager tools' Linux build keeps the host's own heap.
#include <stdlib.h>

void* AllocateBlock(size_t size)
{
    return malloc(size ? size : 1);
}

void* AllocateZeroedBlock(size_t count, size_t size)
{
    if (size && count > (size_t)-1 / size) return nullptr;
    return calloc(count ? count : 1, size ? size : 1);
}

void* ResizeBlock(void* block, size_t size)
{
    return realloc(block, size ? size : 1);
}

void FreeBlock(void* block)
{
    free(block);
}
#endif

void* FindByte(const void* block, int byte, size_t count)
{
    const unsigned char* p = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < count; ++i)
        if (p[i] == (unsigned char)byte) return const_cast<unsigned char*>(p + i);
    return nullptr;
}
