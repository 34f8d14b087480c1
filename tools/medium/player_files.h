// Files a maker's folder holds that a player should never get: version-control folders,
// the operating systems' folder caches and the editors' backups.
#pragma once
#include <string>

// True for a name (of a file, or of a folder when folder is set) that stays off the medium.
bool IsMakersOwn(const std::string& name, bool folder);
