// The whole check of a medium folder: everything setup, the install and the remover need
// from it, so that a medium that passes installs and removes as its maker meant.
#pragma once
#include "code_page.h"
#include "problems.h"

struct CheckOptions {
    CodePage page{1252};   // the ANSI code page of the systems the medium is for
    bool strict = false;   // warnings count as problems
};

// Adds a problem for everything wrong with the medium in names.medium.
void CheckMedium(const FileNames& names, const CheckOptions& options, Problems& problems);
