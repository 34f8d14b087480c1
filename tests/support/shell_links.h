// Reading what the shell knows: the Start menu's Programs folder and a saved shell link.
#pragma once
#include <string>

namespace testutil {

// The file-system path of the Programs folder of the Start menu (CSIDL_PROGRAMS).
std::string ProgramsFolder();

struct LinkInfo {
    bool loaded = false;
    std::string target, workingFolder, arguments, description, icon;
    int iconIndex = -1;
};

// Loads a .lnk file through the shell's link object.
LinkInfo ReadLink(const std::string& path);

}  // namespace testutil
