// Where the engine's time goes: the per-file steps of an installation, a removal and a counting
// run, each timed alone over the files of a tree.
#pragma once
#include <string>

// Times the steps on a copy of the source tree made below base, and prints one line per step
// with its cost per call.
void PrintBreakdown(const std::string& base, const std::string& source);
