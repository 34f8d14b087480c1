// Reading what the shell knows: the Start menu's Programs folder and a saved shell link.
#pragma once
#include <string>

namespace testutil {

// The file-system path of the Start menu's Programs folder that an installation puts its group
// in: the all users' one (CSIDL_COMMON_PROGRAMS) on Windows NT and later, where the suite runs
// as an administrator, and the user's own (CSIDL_PROGRAMS) on Windows 95 and 98.
std::string ProgramsFolder();
// The user's own Programs folder (CSIDL_PROGRAMS) on every system.
std::string UserProgramsFolder();
// The file-system path of any special folder (a CSIDL_ number); empty when the shell has none.
std::string SpecialFolderPath(int folder);

struct LinkInfo {
    bool loaded = false;
    std::string target, workingFolder, arguments, description, icon;
    int iconIndex = -1;
};

// Loads a .lnk file through the shell's link object.
LinkInfo ReadLink(const std::string& path);

}  // namespace testutil
