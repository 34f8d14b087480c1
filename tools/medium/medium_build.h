// Making a medium folder from a game folder and the build's programs, and checking one.
#pragma once
#include <string>
#include "medium_check.h"

struct BuildRequest {
    std::string medium;     // the medium folder to make (replaced when it holds a medium)
    std::string game;       // strings.txt, uninst_<letter>.txt, the pictures, data/, ...
    std::string programs;   // setup.exe, GETINFO.dll, dxver.dll
    std::string image;      // the CD image to write as well, or empty
    std::string volume;     // its volume name, or empty for one made from szAppName
    bool includeAll = false;   // keep the maker's own files (.git/, backups...) in data/
    CheckOptions options;
};

// Assembles the medium in a folder beside the target, checks it (and writes the CD image)
// and only then puts it in place. Returns the exit code: 0, 1 when a problem was found (each
// printed on standard error, nothing made) or, with options.strict, a warning, 2 for folders
// that cannot be used.
int BuildMedium(const BuildRequest& request);

// Checks an existing medium folder; the exit code as above.
int CheckExistingMedium(const std::string& medium, const CheckOptions& options);
