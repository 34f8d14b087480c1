// A set of unique paths (compared ignoring case), newest first; nodes are never removed.
#pragma once

struct PathSet {
    char* text;
    int hash;
    PathSet* next;
};

// Hash of a text: 1, then for every byte (signed, with bit 0x20 set) the product modulo 257;
// 0 for a null text.
int PathSetHash(const char* text);
// Adds a copy of the text unless an equal one (ignoring case) is already there.
void PathSetAdd(PathSet** set, const char* text);
int PathSetContains(const PathSet* set, const char* text);
