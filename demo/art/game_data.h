// The bulk files of the demo game's data tree, made at build time rather than kept in the
// repository: the harbour's tune and its maps.
#pragma once
#include <string>

// A tune as a 16-bit mono wave file of about 3.5 MB, big enough that the copy's progress bar
// moves visibly while setup installs it.
bool WriteTune(const std::string& path);

// A harbour map as text: a grid of tiles (water, quay, houses, rocks) with a header line.
// The size in rows and columns sets how big the file is.
bool WriteMap(const std::string& path, const std::string& name, int columns, int rows, unsigned seed);
