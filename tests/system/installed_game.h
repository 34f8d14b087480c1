// What an installation from a medium must have left on the disk: the medium's data tree in
// the destination, the launcher and the remover's table in its uninstall folder, a log that
// records every item once, and the Start-menu group with its five entries.
#pragma once
#include <string>
#include <vector>

#include "setup_drive.h"

// The paths the log records, in file order (their long forms, in lower case).
std::vector<std::string> LogRecordPaths(const std::string& log);

void CheckInstalled(const Medium& medium, const GamePlaces& places);

// Nothing of the medium's own data is left in the destination, and its group and log are gone.
void CheckDataRemoved(const Medium& medium, const GamePlaces& places);
