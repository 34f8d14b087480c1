// Memory of an installation: the peak working set the engine adds while it installs a tree,
// next to the size of the log it writes, for a small and a large number of files.
#pragma once
#include <string>

// Makes a tree for each size and runs this program again as a child on it (a fresh process, so
// the peak belongs to that installation alone); the child prints one line for each.
void PrintMemory(const char* program);

// The child's side: installs the tree at source (files asked for, made of them made) below base
// and removes it with the engine, and prints its line; returns the process exit code.
int RunMemoryChild(const std::string& base, unsigned files, unsigned made, const std::string& source);
