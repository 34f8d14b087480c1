// What an installation of the game leaves on the system, as the player and the packager
// look at it: the destination folder, the Start-menu group with its entries, the install
// log, and the shared-file counts in the registry.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "game_tables.h"

struct InstalledGame {
    std::string destination;   // the folder setup proposes: Program Files\company\game
    std::string logPath;       // destination\uninstall\<szAppName>.log
    std::string groupFolder;   // the Start-menu folder szProgramFolder below Programs
};

// Where the game goes when the player keeps setup's proposal.
InstalledGame DefaultInstallation(const Texts& setup);
// The same names for another destination.
InstalledGame InstallationAt(const Texts& setup, const std::string& destination);

struct MenuEntry {
    std::string file;     // the entry's file name in the group folder
    std::string target;   // a link's program or document, or an Internet shortcut's address
    std::string arguments;
};
// The group folder's entries, in the order the Start menu lists them (by file name).
std::vector<MenuEntry> MenuEntries(const InstalledGame& game);
// The entry whose name ends with that text (setup may put an ordering prefix before it);
// null when there is none.
const MenuEntry* FindEntry(const std::vector<MenuEntry>& entries, const std::string& name);

// Every file below a folder, as "relative path  (bytes)" lines; empty when it does not exist.
std::vector<std::string> FilesBelow(const std::string& folder);
bool FolderExists(const std::string& folder);
// Deletes a folder with everything in it; true when it is gone.
bool DeleteTree(const std::string& folder);

// Every value of the shared-file counts (HKLM ...\SharedDLLs), names in lower case.
std::map<std::string, unsigned long> SharedCounts();

// The system's list of installed programs: every key below HKLM ...\Uninstall, with its
// DisplayName and UninstallString.
// Whether this 32-bit program runs on a 64-bit Windows (under WoW64).
bool RunsUnderWow64();
// On a 64-bit Windows: the key below HKLM\SOFTWARE (and its value, when one is named) is in
// the 32-bit view, below SOFTWARE\Wow6432Node, where the system keeps a 32-bit program's
// keys, and not in the 64-bit view's own.
bool In32BitView(const std::string& keyBelowSoftware, const std::string& value);

struct ListedProgram {
    std::string key, displayName, uninstallString;
};
std::vector<ListedProgram> InstalledPrograms();

// What an installation may change outside its folders, kept before it to compare after the
// removal: the shared-file counts and the keys of the list of installed programs.
struct SystemState {
    std::map<std::string, unsigned long> counts;
    std::vector<std::string> programKeys;
};
SystemState CurrentSystemState();
bool SaveSystemState(const std::string& file, const SystemState& state);
SystemState LoadSystemState(const std::string& file);
