// The programs' heap and byte operations. Blocks come from the system's process heap, so the
// programs need no C runtime; a block handed out by any function of the programs is freed with
// FreeBlock. The byte operations are the compiler's own built-ins: they become inline code or
// calls the compiler support of the shipped programs answers.
#pragma once
#include <stddef.h>

// A new block of size bytes, or null when memory runs out.
void* AllocateBlock(size_t size);
// A new block of count * size bytes, all 0; null when memory runs out or the product overflows.
void* AllocateZeroedBlock(size_t count, size_t size);
// The block grown or shrunk to size bytes, its contents kept up to the smaller size; a null
// block is allocated anew. Null when memory runs out, and the old block then stays as it was.
void* ResizeBlock(void* block, size_t size);
// Gives the block back; null is ignored.
void FreeBlock(void* block);

inline void CopyBytes(void* to, const void* from, size_t count) { __builtin_memcpy(to, from, count); }
// For ranges that may overlap.
inline void MoveBytes(void* to, const void* from, size_t count) { __builtin_memmove(to, from, count); }
inline void FillBytes(void* to, int byte, size_t count) { __builtin_memset(to, byte, count); }
// <0, 0 or >0 as the first differing byte (unsigned) of a is below, equal to or above b's.
inline int CompareBytes(const void* a, const void* b, size_t count) { return __builtin_memcmp(a, b, count); }
// The first byte of the count bytes at block that equals byte (taken as unsigned char), or null.
void* FindByte(const void* block, int byte, size_t count);
