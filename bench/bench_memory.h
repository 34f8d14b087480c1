// Memory of an installation: the peak working set the engine adds while it installs a tree,
// next to the size of the log it writes, for a small and a large number of files.
#pragma once
#include <string>

// Runs this program again as a child for each tree size (a fresh process, so the peak belongs
// to that installation alone) and prints one line for each.
void PrintMemory(const char* program);

// The child's side: makes a tree of that many files below base, installs and removes it with the
// engine and prints its line; returns the process exit code.
int RunMemoryChild(const std::string& base, unsigned files);
