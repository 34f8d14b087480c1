// The benchmark's fixtures and its baseline: trees of files made in a temporary folder, and the
// same installation and removal done with nothing but the system's own calls.
#pragma once
#include <string>

struct TreeShape {
    const char* name;
    unsigned folders;      // folders below the tree's root holding the files (0: all in the root)
    unsigned files;
    unsigned minSize, maxSize;
};

struct TreeTotals {
    unsigned files = 0;
    unsigned folders = 0;
    unsigned long long bytes = 0;
};

// Makes the tree below root (removed first); sizes come from a fixed sequence, so every run
// gets the same tree.
TreeTotals MakeTree(const std::string& root, const TreeShape& shape);

// What a directory walk finds below a folder (the folder itself not counted); with opening,
// every file is also opened for reading and its size taken, as a counting run must.
TreeTotals WalkTree(const std::string& folder, bool opening = false);
// Copies the tree with CreateDirectoryA and CopyFileA; false when something failed.
bool PlainCopy(const std::string& source, const std::string& target);
// Removes a tree with DeleteFileA and RemoveDirectoryA; false when something is left.
bool PlainRemove(const std::string& folder);

bool PathExists(const std::string& path);
