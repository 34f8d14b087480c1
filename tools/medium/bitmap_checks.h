// The two title pictures of a medium, read as setup's picture loader reads them: an
// uncompressed 8-bit Windows bitmap with the 40-byte header, a full table of 256 colours
// and the pixel rows right after that table.
#pragma once
#include <string>
#include "problems.h"

struct PictureFile {
    bool usable = false;       // every rule below holds
    bool hasColours = false;   // the 256-entry colour table could be read
    unsigned char colours[1024] = {};
};

// Reads a picture file and adds a problem for each rule it breaks.
PictureFile CheckPicture(const std::string& path, const std::string& reported, Problems& problems);

// Adds a problem when the second picture's colours differ from the first one's: setup draws
// the registration picture with the title picture's palette.
void CheckSharedColours(const PictureFile& first, const std::string& firstName, const PictureFile& second,
                        const std::string& secondReported, Problems& problems);
