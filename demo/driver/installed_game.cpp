/*
 * Derives an installation's paths from setup's string table, then inspects or deletes what lies at
 * them through the ANSI Win32 file and registry calls. InstallationAt builds the paths that
 * MenuEntries reads, and FindEntry searches the result. A separate path deals with the registry:
 * CurrentSystemState combines SharedCounts and the keys from InstalledPrograms, and
 * SaveSystemState and LoadSystemState carry that snapshot through a text file. Nothing is cached
 * between calls, so a snapshot meant for comparison has to be taken before the system changes.
 */
#include "installed_game.h"

#include <windows.h>
#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "shell_links.h"

namespace {

const char kSharedKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

std::string Lower(std::string text)
{
    // The guard keeps CharLowerBuffA away from an empty string, which has no character to convert.
    if (!text.empty()) CharLowerBuffA(&text[0], (DWORD)text.size());
    return text;
}

std::string ProgramFilesFolder()
{
    char value[MAX_PATH] = "";
    DWORD size = sizeof value;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        // A failed query may leave anything in the buffer, so it is emptied again. An unopened
        // key, a missing value and an empty value then all lead to the fallback below.
        if (RegQueryValueExA(key, "ProgramFilesDir", nullptr, nullptr, (BYTE*)value, &size) != ERROR_SUCCESS)
            value[0] = 0;
        RegCloseKey(key);
    }
    return value[0] ? value : "C:\\Program Files";
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    // The size test comes first because the subtraction would wrap around for a tail longer than
    // the text. The comparison is case-sensitive, so callers that want extensions in either case
    // pass the text through Lower.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void Walk(const std::string& folder, const std::string& relative, std::vector<std::string>* out)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    // A folder that is missing or cannot be listed adds no lines and is not reported as an error.
    if (search == INVALID_HANDLE_VALUE) return;
    std::vector<std::pair<std::string, WIN32_FIND_DATAA>> entries;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..") entries.push_back(std::make_pair(name, found));
    } while (FindNextFileA(search, &found));
    // The listing is complete before any recursion, so no search handle stays open while the
    // subfolders are walked.
    FindClose(search);
    // FindNextFileA promises no particular order. Sorting without regard to case makes two
    // listings of the same tree comparable line by line.
    std::sort(entries.begin(), entries.end(),
              [](const std::pair<std::string, WIN32_FIND_DATAA>& a, const std::pair<std::string, WIN32_FIND_DATAA>& b) {
                  return Lower(a.first) < Lower(b.first);
              });
    for (const auto& e : entries) {
        std::string path = relative.empty() ? e.first : relative + "\\" + e.first;
        if (e.second.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A folder gets a line of its own, ending in a backslash, ahead of its contents:
            // "data\" and then "data\a.txt  (12 bytes)". Empty folders therefore show up too.
            out->push_back(path + "\\");
            Walk(folder + "\\" + e.first, path, out);
        } else {
            char size[32];
            sprintf(size, "%lu", e.second.nFileSizeLow);
            out->push_back(path + "  (" + size + " bytes)");
        }
    }
}

}  // namespace

// Only the destination and the log follow the second argument; the Start-menu folder comes from
// the string table alone and is the same for every destination.
InstalledGame InstallationAt(const Texts& setup, const std::string& destination)
{
    InstalledGame game;
    game.destination = destination;
    game.logPath = destination + "\\uninstall\\" + TextOf(setup, "szAppName") + ".log";
    game.groupFolder = testutil::ProgramsFolder() + "\\" + TextOf(setup, "szProgramFolder");
    return game;
}

InstalledGame DefaultInstallation(const Texts& setup)
{
    return InstallationAt(setup, ProgramFilesFolder() + "\\" + TextOf(setup, "szCompanyName") + "\\" +
                                     TextOf(setup, "szAppName"));
}

std::vector<MenuEntry> MenuEntries(const InstalledGame& game)
{
    std::vector<MenuEntry> entries;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((game.groupFolder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        // In a do-while loop, continue goes on to the FindNextFileA condition, so skipping a
        // subfolder still advances the search.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        MenuEntry entry;
        entry.file = found.cFileName;
        std::string path = game.groupFolder + "\\" + entry.file;
        // A file that is neither a .lnk nor a .url is still listed, with target and arguments
        // empty.
        if (EndsWith(Lower(entry.file), ".lnk")) {
            testutil::LinkInfo link = testutil::ReadLink(path);
            entry.target = link.target;
            entry.arguments = link.arguments;
        } else if (EndsWith(Lower(entry.file), ".url")) {
            char url[1024] = "";
            // An Internet shortcut is a text file in INI format, so the profile call can read its
            // address; a file without a URL line yields an empty target.
            GetPrivateProfileStringA("InternetShortcut", "URL", "", url, sizeof url, path.c_str());
            entry.target = url;
        }
        entries.push_back(entry);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(entries.begin(), entries.end(),
              [](const MenuEntry& a, const MenuEntry& b) { return Lower(a.file) < Lower(b.file); });
    return entries;
}

const MenuEntry* FindEntry(const std::vector<MenuEntry>& entries, const std::string& name)
{
    for (const MenuEntry& e : entries) {
        // Only the last extension is cut off, and a name without a dot is kept whole. With "1
        // Play.lnk" the stem is "1 Play", which ends with "Play" and matches. The match is
        // case-sensitive, and the first one in the given order wins.
        std::string stem = e.file.substr(0, e.file.find_last_of('.'));
        // The pointer refers into the caller's vector, so that vector must outlive it and must not
        // be changed meanwhile.
        if (EndsWith(stem, name)) return &e;
    }
    return nullptr;
}

std::vector<std::string> FilesBelow(const std::string& folder)
{
    std::vector<std::string> out;
    Walk(folder, "", &out);
    return out;
}

bool FolderExists(const std::string& folder)
{
    DWORD attributes = GetFileAttributesA(folder.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so it must be ruled
    // out before that bit is tested.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DeleteTree(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            std::string path = folder + "\\" + name;
            // DeleteFileA and RemoveDirectoryA refuse read-only items, so the attributes are
            // cleared first. The directory test below uses the attributes the search returned and
            // is not affected.
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) DeleteTree(path);
            else DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &found));
        // An open search handle would keep the folder in use, so it is closed before the folder is
        // removed.
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
    // Single failures are not tracked: whatever could not be deleted keeps its parent folders from
    // being removed, which shows up here. A folder that never existed also gives true.
    return !FolderExists(folder);
}

std::map<std::string, unsigned long> SharedCounts()
{
    std::map<std::string, unsigned long> counts;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return counts;
    for (DWORD i = 0;; ++i) {
        char name[1024];
        // Both sizes are input and output of RegEnumValueA, so they are set anew for each index.
        DWORD nameSize = sizeof name, type = 0, value = 0, valueSize = sizeof value;
        LONG r = RegEnumValueA(key, i, name, &nameSize, nullptr, &type, (BYTE*)&value, &valueSize);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS) continue;
        // Lower-case names let snapshots be compared without regard to how a path was spelled.
        counts[Lower(name)] = type == REG_DWORD ? value : 0;
    }
    RegCloseKey(key);
    return counts;
}

bool RunsUnderWow64()
{
    typedef BOOL(WINAPI * Wow64Query)(HANDLE, PBOOL);
    // The function is looked up at run time because early Windows versions do not export it; a
    // null result counts as not running under WoW64.
    Wow64Query query = (Wow64Query)(void*)GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "IsWow64Process");
    BOOL wow64 = FALSE;
    return query && query(GetCurrentProcess(), &wow64) && wow64;
}

// Whether the key (and the value, when named) is there in the 64-bit view.
static bool In64BitView(const std::string& key, const std::string& value)
{
    const REGSAM kView64 = 0x0100;   // KEY_WOW64_64KEY
    HKEY opened;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | kView64, &opened) != ERROR_SUCCESS) return false;
    // Without a buffer the query only tests that the value exists. An empty value name skips it,
    // so the key alone decides.
    bool found = value.empty() || RegQueryValueExA(opened, value.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(opened);
    return found;
}

bool In32BitView(const std::string& keyBelowSoftware, const std::string& value)
{
    // Both lookups use the 64-bit view, where the 32-bit keys appear under their real path. A key
    // present in both places gives false.
    return In64BitView("SOFTWARE\\Wow6432Node\\" + keyBelowSoftware, value) &&
           !In64BitView("SOFTWARE\\" + keyBelowSoftware, value);
}

std::vector<ListedProgram> InstalledPrograms()
{
    std::vector<ListedProgram> programs;
    HKEY list;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &list) != ERROR_SUCCESS) return programs;
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD nameSize = sizeof name;
        LONG r = RegEnumKeyExA(list, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS) continue;
        ListedProgram program;
        program.key = name;
        HKEY key;
        // A program whose key cannot be opened stays in the list with its key name only, as the
        // snapshot needs nothing more.
        if (RegOpenKeyExA(list, name, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            char text[2048];
            DWORD size = sizeof text;
            if (RegQueryValueExA(key, "DisplayName", nullptr, nullptr, (BYTE*)text, &size) == ERROR_SUCCESS)
                program.displayName.assign(text, strnlen(text, size));
            // The previous query overwrote size with the length of its data, so the full capacity
            // is restored.
            size = sizeof text;
            if (RegQueryValueExA(key, "UninstallString", nullptr, nullptr, (BYTE*)text, &size) == ERROR_SUCCESS)
                program.uninstallString.assign(text, strnlen(text, size));
            RegCloseKey(key);
        }
        programs.push_back(program);
    }
    RegCloseKey(list);
    return programs;
}

SystemState CurrentSystemState()
{
    SystemState state;
    state.counts = SharedCounts();
    for (const ListedProgram& p : InstalledPrograms()) state.programKeys.push_back(p.key);
    return state;
}

bool SaveSystemState(const std::string& file, const SystemState& state)
{
    FILE* out = fopen(file.c_str(), "w");
    if (!out) return false;
    // The name goes last on the line, so spaces or tabs inside it cannot be confused with the
    // separators.
    for (const auto& c : state.counts) fprintf(out, "shared\t%lu\t%s\n", c.second, c.first.c_str());
    for (const std::string& key : state.programKeys) fprintf(out, "listed\t%s\n", key.c_str());
    // Closing writes out what is still buffered, so an error at that point also makes the save
    // fail.
    return fclose(out) == 0;
}

SystemState LoadSystemState(const std::string& file)
{
    SystemState state;
    FILE* in = fopen(file.c_str(), "r");
    // A file that cannot be opened gives the same empty state as one without entries; callers
    // cannot tell the two apart.
    if (!in) return state;
    char line[2048];
    while (fgets(line, sizeof line, in)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (text.compare(0, 7, "shared\t") == 0) {
            // The lead "shared" plus tab takes 7 characters. In "shared\t2\tc:\x.dll" the count
            // starts at 7, the tab is found at 8 and the name starts at 9; strtoul stops at that
            // tab.
            size_t tab = text.find('\t', 7);
            if (tab != std::string::npos) state.counts[text.substr(tab + 1)] = strtoul(text.c_str() + 7, nullptr, 10);
        } else if (text.compare(0, 7, "listed\t") == 0) {
            state.programKeys.push_back(text.substr(7));
        }
    }
    fclose(in);
    return state;
}
