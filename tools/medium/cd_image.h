// The CD image of a medium: ISO 9660 with Joliet names (what Windows reads) and Rock Ridge
// (what Linux reads), made by xorriso.
#pragma once
#include <string>
#include <vector>

enum { LONGEST_VOLUME_NAME = 16 };   // what Joliet holds (ISO 9660 alone would take 32)

// The volume name of the CD for a game name (UTF-8): its ASCII letters in upper case and its
// digits, every run of other characters as one '_', cut after 16 characters; "GAME" when
// nothing is left.
std::string VolumeName(const std::string& gameName);

// Empty when a volume name the packager chose is one both ISO 9660 and Joliet hold; else
// what is wrong with it.
std::string VolumeNameFault(const std::string& volume);

// Writes the image of the medium folder; false with *error set (xorriso's own words).
bool WriteCdImage(const std::string& medium, const std::string& image, const std::string& volume, std::string* error);

// The paths of the image's Joliet tree as Windows will see them ("data/maps/a.map"), in the
// order xorriso lists them; false with *error set.
bool ListCdImage(const std::string& image, std::vector<std::string>* paths, std::string* error);
