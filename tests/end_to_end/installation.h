// A small game installed through the install engine, as the setup program would leave it:
// a data tree, a shared file in the game folder, a file shared with another product outside
// it, a Start-menu group with links to the game, its help file and the uninstaller and an
// Internet shortcut, the uninstall launcher and the remover's string table.
#pragma once
#include <windows.h>
#include <map>
#include <string>
#include <vector>

// The program name the remover shows for the fixture's log "Star Game.log".
extern const char kProgramName[];

// The remover's test table: every text distinct, so a test can tell which one appears where.
struct TableEntry {
    const char* name;
    const char* text;
};
extern const TableEntry kRemoverTable[];
extern const int kRemoverTableSize;
const char* TableText(const char* name);   // the text of one entry of kRemoverTable

// The test table as a plain string table file, without the entries named in leaveOut and with
// the texts of the entries named in replace changed.
std::string PlainTable(const std::vector<std::string>& leaveOut = {},
                       const std::map<std::string, std::string>& replace = {});
// A plain table scrambled as a strings file is stored.
std::string Scrambled(std::string plain);

// The formatted form of a text: "%s" the program name (kProgramName unless given), "%%" one
// percent sign.
std::string WithName(const std::string& format, const std::string& name = kProgramName);

struct Installation {
    std::string root;             // C:\gitest\e2e_<name>
    std::string source;           // the medium: root\medium
    std::string dest;             // root\Star Game
    std::string logPath;          // dest\uninstall\Star Game.log
    std::string launcher;         // dest\uninstall\Uninstall.exe
    std::string strings;          // dest\uninstall\strings.dat
    std::string temp;             // root\temp: the temporary folder of the uninstall run
    std::string groupName, groupFolder;
    std::string commonFile;       // root\Common\common.dll, shared with another product
    std::string sharedFile;       // dest\shared.dll, shared, new with this installation
    std::map<std::string, DWORD> sharedBefore;   // SharedDLLs values before the installation

    std::string InDest(const std::string& relative) const { return dest + "\\" + relative; }
};

// The strings file to install as uninstall\strings.dat; stringsFile null installs none.
Installation Install(const std::string& name, const std::string* stringsFile);

// Starts the uninstall link of the installation (its target and arguments) with the
// installation's own temporary folder.
struct RemoverRun;
void StartFromLink(RemoverRun* run, const Installation& installation);

// Files and folders (with sizes) of the destination, the group and the common folder, and
// every SharedDLLs value: what a removal may change.
struct Snapshot {
    std::vector<std::string> entries;
    std::map<std::string, DWORD> shared;
};
Snapshot TakeSnapshot(const Installation& installation);

std::string Lower(std::string text);

// Checks that the installation is gone as a removal leaves it: no destination folder, no
// group, the other product's file and count kept, every count back as before (counts the
// installation created stay at 1).
void CheckRemoved(const Installation& installation);

