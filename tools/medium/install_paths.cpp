/*
 * Measures each planned path in code page bytes and reports the ones over LONGEST_PATH with their
 * excess.
 */
#include "install_paths.h"

const char ASSUMED_PROGRAM_FILES[] = "C:\\Program Files";
const char ASSUMED_PROGRAMS_MENU[] = "C:\\WINDOWS\\Profiles\\12345678901234567890\\Start Menu\\Programs";

void CheckPathLengths(const std::vector<InstalledPath>& paths, Problems& problems)
{
    for (const InstalledPath& path : paths) {
        // A path of exactly 259 bytes passes; one of 262 is reported as 3 more than Windows takes.
        if (path.ansi.size() <= LONGEST_PATH) continue;
        AddProblem(problems, path.reported, path.line,
                   "installed as " + path.shown + ", " + std::to_string(path.ansi.size()) + " bytes, " +
                       std::to_string(path.ansi.size() - LONGEST_PATH) + " more than Windows takes in a path (" +
                       std::to_string(LONGEST_PATH) + "); shorten " + path.advice);
    }
}
