// Fixture helpers for the Wine-run test programs.
#pragma once
#include <windows.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testutil {

// 1 for the Windows 95/98 family, 2 for NT: what the suite's current Wine setting emulates.
int ExpectedPlatform();
// "nt40", "win98" or "win10-64": the Wine setting of this run.
std::string PlatformName();
// The setting is a 64-bit prefix (the programs run under WoW64).
bool Is64BitSetting();

// A fresh, empty folder C:\gitest\<name> (removed first if it exists).
std::string FreshDir(const std::string& name);
// Removes a file or a whole tree, clearing read-only attributes; true when nothing is left.
bool RemoveTree(const std::string& path);

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);   // empty when the file cannot be read
bool Exists(const std::string& path);
bool IsFolder(const std::string& path);
// Number of files and folders below a folder (recursively); -1 when it does not exist.
int CountEntries(const std::string& folder);
// Bytes a file holds now, as a directory listing shows it (works while it is open unshared);
// 0xFFFFFFFF when it is not found.
unsigned ListedSize(const std::string& path);
// Bytes that differ from chunk to chunk, so that a misplaced chunk shows.
std::string Pattern(size_t size, unsigned seed);
// Every entry below a folder, each folder before what it holds: the entry's path relative to
// the folder ("a\\b"), its full path and what the search found. A folder that does not exist
// has no entries.
using TreeVisitor = std::function<void(const std::string& relative, const std::string& path,
                                       const WIN32_FIND_DATAA& found)>;
void WalkTree(const std::string& folder, const TreeVisitor& visit);
inline bool IsFolderEntry(const WIN32_FIND_DATAA& found) { return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
// Every entry below folder, by its path below it under the name `below`: a folder as "path\"
// with no bytes, a file with its bytes.
void CollectFiles(const std::string& folder, const std::string& below, std::map<std::string, std::string>* files);

// Windows path of a file in the build tree, e.g. BuildPath("tests/support/holder.exe").
std::string BuildPath(const std::string& relative);
// Windows path of a file in the source tree.
std::string SourcePath(const std::string& relative);

// Starts holder.exe, which opens the file for reading and writing without sharing, and
// returns once it holds it. ReleaseHeld ends it.
HANDLE HoldOpen(const std::string& path);
// The same for reading alone (still without sharing), as a file of a read-only medium is held.
HANDLE HoldOpenForReading(const std::string& path);
void ReleaseHeld(HANDLE process);

// Runs a command line and waits for it; returns its exit code (or -1 if it could not start).
int RunAndWait(const std::string& commandLine, DWORD timeoutMs = 60000);

// Registry: the raw value, or empty with *found = false.
std::string RegGet(HKEY root, const std::string& key, const std::string& value, bool* found = nullptr);
DWORD RegGetDword(HKEY root, const std::string& key, const std::string& value, bool* found = nullptr);
void RegSetDword(HKEY root, const std::string& key, const std::string& value, DWORD data);
void RegDeleteValueIfAny(HKEY root, const std::string& key, const std::string& value);

// Every SharedDLLs value: its name (ASCII letters lowered when lowerNames) and its count; a value
// that is not a 4-byte count gives its first bytes.
std::map<std::string, DWORD> SharedDllValues(bool lowerNames = true);

// The NT pending-move list (PendingFileRenameOperations) as its strings, empty ones included.
std::vector<std::string> PendingMoves();
void ClearPendingMoves();

}  // namespace testutil
