// A string table of a medium as text: its bytes unscrambled, its name lines and the line of
// each entry's value, so that every message can name the line the packager edits.
#pragma once
#include <string>
#include <vector>
#include "table_listing.h"

struct TableFile {
    std::string plain;                // the unscrambled bytes
    std::vector<EntryName> entries;   // every name line, in file order
    std::vector<int> nameLines;       // the line (from 1) of each entry's name line
    std::vector<int> valueLines;      // the line of each entry's value (0: it has none)
};

// Reads and unscrambles a packed table; false when it cannot be read.
bool ReadTableFile(const std::string& packedPath, TableFile* table);

// The index of the first entry with that name (the one lookups find), or -1.
int FindTableEntry(const TableFile& table, const std::string& name);
// The line of that entry's value, else of its name line; 0 when the table lacks it.
int LineOfValue(const TableFile& table, const std::string& name);
// The line (from 1) that holds a byte offset.
int LineOfOffset(const std::string& text, size_t offset);
