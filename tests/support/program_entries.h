// The system's list of installed programs as a test reads it: the subkeys of HKEY_LOCAL_MACHINE
// SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall with the values the list shows and runs.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace testutil {

extern const char kProgramListKey[];

struct ProgramEntry {
    std::string key;   // the subkey's name
    std::string displayName, uninstallString, displayIcon, publisher, installLocation;
};

// Every entry of the list.
std::vector<ProgramEntry> ProgramEntries();
// The entries whose UninstallString hands the launcher this log path (compared without
// letter case): the entries of one installation.
std::vector<ProgramEntry> ProgramEntriesForLog(const std::string& logPath);

// What Wine's own list of installed programs shows ("uninstaller.exe --list" of the system
// folder): one line per entry, "<key>|||<DisplayName>".
std::vector<std::string> WineProgramList();
// The command line that has Wine's list remove an entry, as its Remove button does.
std::string WineRemoveCommand(const std::string& key);

// The DACL of the list's key replaced by one that lets everyone only read it, as a user
// without administrator rights sees it on Windows NT; the old one is put back on destruction.
struct ReadOnlyProgramList {
    HKEY key = nullptr;
    std::vector<char> saved;
    bool applied = false;
    ReadOnlyProgramList();
    ~ReadOnlyProgramList();
};

}  // namespace testutil
