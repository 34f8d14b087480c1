// How long the paths of an installation get. Windows 95, 98 and NT 4 take a path of at most
// 259 bytes (MAX_PATH with its terminating NUL), counted in the ANSI code page.
#pragma once
#include <string>
#include <vector>
#include "problems.h"

enum { LONGEST_PATH = 259 };

// The folder the default destination lies in. "C:\Program Files" is where every English
// Windows 95, 98 and NT 4 keeps programs; setup reads the real one from the registry.
extern const char ASSUMED_PROGRAM_FILES[];
// The Start menu's Programs folder with the longest path among those systems: Windows 95/98
// with user profiles, for a user name of 20 characters (the longest NT 4 allows).
extern const char ASSUMED_PROGRAMS_MENU[];

struct InstalledPath {
    std::string ansi;       // the full path in the code page's bytes
    std::string shown;      // the same in UTF-8, for the message
    std::string reported;   // the file that decides it
    int line;               // its line there, 0 for a file of data/
    std::string advice;     // what to shorten, e.g. "the path below data/"
};

// Adds a problem for every path longer than LONGEST_PATH bytes.
void CheckPathLengths(const std::vector<InstalledPath>& paths, Problems& problems);
