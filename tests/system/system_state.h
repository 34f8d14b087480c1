// What an installation changes on the system, taken before it and compared after its removal:
// the files and folders below Program Files and the Start menus' Programs folders, the shared
// file counts under SharedDLLs and the list of installed programs.
#pragma once
#include <windows.h>
#include <map>
#include <string>
#include <vector>

struct SystemState {
    std::vector<std::string> entries;              // path and size of every file and folder
    std::map<std::string, DWORD> shared;           // SharedDLLs values, names as stored
    std::vector<std::string> installedPrograms;    // the keys of ...\CurrentVersion\Uninstall
};
SystemState TakeSystemState();

// Nothing the installations made is left: the same files, folders and installed programs as
// before, and every SharedDLLs count that was there unchanged. A count that came with them
// may stay only at 1, the count of a file nobody shares, and only where nothing is left.
void CheckAsBefore(const SystemState& before);

// Every file below a folder with its bytes, by its path below the folder; folders as their
// path with a backslash at the end and no bytes.
std::map<std::string, std::string> TreeFiles(const std::string& folder);

// The SharedDLLs count of a path (0 when it has none).
DWORD SharedCount(const std::string& path);

// On a 64-bit setting: the list entries that came since `before` and the SharedDLLs values of
// the paths are in the 32-bit view of the registry (below Wow6432Node, as the system keeps a
// 32-bit program's), and none of them is in the 64-bit view's own keys.
void CheckIn32BitView(const SystemState& before, const std::vector<std::string>& sharedPaths);
