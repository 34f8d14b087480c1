// Reading a Windows bitmap font file (.fon: a 16-bit executable whose FONT resources are
// faces in the 2.0 or 3.0 font format): the metrics of each face, not its glyphs.
#pragma once
#include <string>
#include <vector>

struct FonFace {
    std::string name;   // the face name, e.g. "MS Sans Serif"
    int points = 0, pixelHeight = 0, internalLeading = 0, averageWidth = 0;
    int widths[256] = {};   // every byte's advance; those outside the face's range take the
                            // default character's
};

// False with *error set when the file is not a bitmap font file.
bool ReadFonFile(const std::string& path, std::vector<FonFace>* faces, std::string* error);
