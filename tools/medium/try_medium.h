// `medium try`: a medium installed as a player gets it, in a private Wine prefix of the
// build tree with the medium in a read-only CD-ROM drive (scripts/try-medium.sh, the demo
// job's machinery): setup on the packager's display, or walked page by page under Xvfb with
// a screenshot of each when there is none; the prefix stays for a look.
#pragma once
#include <string>
#include "code_page.h"

struct TryRequest {
    std::string medium;
    std::string setting = "nt40";   // nt40 or win98
    CodePage page{1252};
    bool automatic = false;         // the walk under Xvfb even with a display
};

// Checks the medium for that code page, then hands over to the script (it does not return
// unless that cannot be started). Returns the exit code otherwise: 1 or 2 after a line.
int TryMedium(const TryRequest& request);
