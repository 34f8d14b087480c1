// The scramble table of string table files: setup, remover and the strtable packer all use
// these same 400 bytes, so a file packed by one is readable by the others.
#pragma once

enum { SCRAMBLE_TABLE_SIZE = 400 };

// The fixed table bytes. None is zero, so every byte of a scrambled file differs from
// its plain value.
extern const unsigned char g_scrambleTable[SCRAMBLE_TABLE_SIZE];

// The table in the form the string table reader takes it; the reader only reads it.
inline unsigned char* ScrambleTable()
{
    return const_cast<unsigned char*>(g_scrambleTable);
}

// XORs byte i of a whole file's bytes with table byte i mod 400. The same call scrambles
// and unscrambles.
void ScrambleBytes(unsigned char* bytes, unsigned count, const unsigned char* table);
