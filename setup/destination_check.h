// What a destination folder must be before setup accepts it: a whole path, written the one
// way the file system keeps it, that can be made and can hold every path the game installs;
// and whether a folder that is there already belongs to someone else.
#pragma once

// Makes the typed folder whole and canonical in out (MAX_PATH bytes): runs of backslashes
// become one, backslashes at the end go (a drive root keeps its own). Returns 0, with out
// empty, for a folder that cannot be a destination whatever the disk holds: no drive root,
// a "." or ".." component, a wildcard or another character no name may hold, a name ending in
// a dot or a blank, a device name (CON, NUL, COM1, LPT1 and their like, with or without an
// extension), or a name longer than 255 bytes.
int CanonicalDestination(const char* typed, char* out);

// Whether the canonical folder can take the installation: the longest path the game installs
// (longestBelow bytes below the folder, without the separator) stays within MAX_PATH, nothing
// on the way is a file, and every missing folder of the path can be created (each is made and
// removed again at once). 1 when it can.
int DestinationUsable(const char* canonical, unsigned longestBelow);

// The longest path the installation puts below its destination folder: the data tree of the
// setup folder (the current directory) and the uninstall folder's files; looked up once, on
// whichever thread asks first (the early count's, so that Install does not walk the medium).
unsigned LongestInstalledPath();

// 1 when the folder exists, holds at least one file somewhere in its tree, and is no earlier
// installation of this game (it has no install log of szAppName in its uninstall folder):
// files there may be replaced, so the player is asked first.
int HoldsOthersFiles(const char* folder);
