// The CD image of a medium: ISO 9660 with Joliet names (what Windows reads) and Rock Ridge
// (what Linux reads), made by xorriso.
#pragma once
#include <string>
#include <vector>

// The volume name of the CD for a game name: letters and digits in upper case, other
// characters as '_', at most 32 (what ISO 9660 allows); "GAME" when nothing is left.
std::string VolumeName(const std::string& gameName);

// Writes the image of the medium folder; false with *error set (xorriso's own words).
bool WriteCdImage(const std::string& medium, const std::string& image, const std::string& volume, std::string* error);

// The paths of the image's Joliet tree as Windows will see them ("data/maps/a.map"), in the
// order xorriso lists them; false with *error set.
bool ListCdImage(const std::string& image, std::vector<std::string>* paths, std::string* error);
