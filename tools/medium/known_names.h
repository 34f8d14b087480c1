// The names the programs read from their string tables: every name of setup's and the
// remover's tables of named strings (common/setup_strings, common/remover_strings), which the
// check requires as the programs do, and the optional names listed in known_names.cpp, which a
// program reads when they are there and replaces with a text of its own when not. A name
// outside both is one no program reads. Where each text is shown: text_uses.cpp.
#pragma once
#include <string>
#include <vector>
#include "text_uses.h"

struct KnownName {
    const char* name;
    bool required;   // the program needs it (setup refuses to start without it)
};

// Every name the program reads, its required ones first in its lookup order.
std::vector<KnownName> KnownNames(TextProgram program);
