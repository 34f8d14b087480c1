/*
 * Keeps a small Windows machine in memory, with files, registry, code page and last error, and
 * answers Win32 calls from it instead of from the real system. ResetFakeMachine builds the machine
 * for one input; from then on the Win32 functions resolve paths and keys against the shared
 * g_machine and change it there. Once WatchReports is on, each removal must follow a matching
 * NoteReported, which CheckReported verifies before anything is taken out. A broken rule ends in
 * Finding, which aborts the process. ClearFakeMachine closes a run and insists that no key or
 * search handle is still open.
 */
#include "fake_system.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <set>

#include "restart.h"

namespace {

// Does not return: callers go on to cast handles or change the machine without a second test,
// relying on the abort here.
void Finding(const char* what, const char* detail)
{
    fprintf(stderr, "install log fuzz: %s: %s\n", what, detail ? detail : "(null)");
    abort();
}

// Changes ASCII letters only, whatever the locale. The maps of files and keys are held in lower
// case, so a name has to pass through here before it is looked up.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return text;
}

bool HasWildcard(const std::string& text)
{
    return text.find_first_of("*?") != std::string::npos;
}

// ---- the machine ----

struct Entry {
    std::string name;        // last component, with its letter case on disk
    std::string shortName;   // its 8.3 alias, or empty
    bool folder = false;
    bool inUse = false;      // held open by a running program: cannot be opened for writing or deleted
    // Never holds the directory or the normal bit: GetFileAttributesA adds these from the folder
    // flag and from a value of zero, and SetFileAttributesA masks them out.
    DWORD attributes = 0;
    // The size of this string is the file size a search reports, and the same bytes go into the
    // plain file on disk.
    std::string bytes;
};

// All that belongs to one input lives here, so assigning a fresh Machine resets it. The set of
// plain files and the thread-local slots stay outside because they outlast an input.
struct Machine {
    FakeMachine settings = {false, true};
    // An entry can only be reached when each of its parent folders has an entry too, since Resolve
    // walks down from the root. The ordered map also makes listings come out in the same order in
    // every run.
    std::map<std::string, Entry> entries;   // by lower-case full path (roots end with "\")
    // Registry: lower-case key path ("80000002\software\...") to its values by lower-case name.
    std::map<std::string, std::map<std::string, std::pair<DWORD, std::string>>> keys;
    // Membership is what makes a handle open: it is tested before the pointer is used, and the
    // pointer is removed before its object is freed.
    std::set<void*> handles;                // open key and search handles
    DWORD lastError = 0;
    // While this is false, removals are traced at most and not judged.
    bool watching = false;
    // Cleared by WatchReports but not by a removal, so one report covers the removals that follow
    // it until the next report replaces it.
    bool reportedValid = false;
    std::string reported;                   // the path of the last report ("" for a registry record)
    bool reportedRegistry = false;
    int reportedUndo = 0, reportedSkipped = 0;
};

Machine g_machine;
// The plain files in the current folder, by the lower-case path they stand for.
std::set<std::string> g_plainFiles;

// Must be lower case, because lowered text is compared with them, and must end with a backslash,
// because ChildrenOf and IsRootKey tell a root by it.
const char* const kRoots[] = { "c:\\", "d:\\", "\\\\srv\\share\\" };
const char kSessionManager[] = "80000002\\system\\currentcontrolset\\control\\session manager";
const char kPendingMoves[] = "pendingfilerenameoperations";

// The root of a path (lower case, with its backslash) and the rest; false without one.
bool SplitRoot(const std::string& path, std::string* root, std::string* rest)
{
    for (const char* r : kRoots) {
        size_t n = strlen(r);
        // Only the piece as long as the root is lowered for the comparison; the rest keeps its
        // letters. "C:\Windows" gives the root "c:\" and the rest "Windows".
        if (path.size() >= n && Lower(path.substr(0, n)) == r) {
            *root = r;
            *rest = path.substr(n);
            return true;
        }
    }
    return false;
}

// Finds direct children by key prefix. For "c:\windows" the prefix is "c:\windows\":
// "c:\windows\system32" is taken, while "c:\windows\system32\kernel32.dll" has a further backslash
// and is left out. The key must not be empty, since its last character is read.
std::vector<std::string> ChildrenOf(const std::string& folderKey)
{
    // A root already ends with a backslash; a second one would match no entry.
    std::string prefix = folderKey.back() == '\\' ? folderKey : folderKey + "\\";
    std::vector<std::string> children;
    for (const auto& e : g_machine.entries) {
        const std::string& key = e.first;
        // The length test also leaves out a root itself, whose key equals the prefix.
        if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) continue;
        if (key.find('\\', prefix.size()) != std::string::npos) continue;
        children.push_back(key);
    }
    return children;
}

bool IsRootKey(const std::string& key)
{
    for (const char* r : kRoots)
        if (key == r) return true;
    return false;
}

// The key of the entry a path names, stepping through "." and ".." and matching long and short
// names without regard to letter case. trailingSeparatorOk: "c:\folder\" names the folder.
bool Resolve(const std::string& path, std::string* key, bool trailingSeparatorOk)
{
    if (HasWildcard(path)) return false;
    std::string root, rest;
    if (!SplitRoot(path, &root, &rest)) return false;
    // Holds the key of every folder from the root to the current place, so ".." only has to drop
    // the last one. "C:\GAMEFO~1\bin\..\data" grows to "c:\game folder\bin", falls back to
    // "c:\game folder" and ends at "c:\game folder\data".
    std::vector<std::string> chain = { root };
    bool trailing = false;
    size_t start = 0;
    // The equal case gives one last empty component, for a bare root or a trailing backslash. With
    // the rest "bin\" the first round ends at 3, and start becomes 4, which equals the size.
    while (start <= rest.size()) {
        size_t end = rest.find('\\', start);
        if (end == std::string::npos) end = rest.size();
        std::string component = rest.substr(start, end - start);
        bool last = end == rest.size();
        // An empty component in the middle, from a doubled backslash, is refused. At the end it is
        // accepted for a bare root, and after a name only if the caller allows it.
        if (component.empty()) {
            if (!last) return false;
            if (!rest.empty() && !trailingSeparatorOk) return false;
            trailing = !rest.empty();
            break;
        }
        if (component == ".") {
        } else if (component == "..") {
            // There is nothing above a root, so the path fails instead of staying at the root.
            if (chain.size() == 1) return false;
            chain.pop_back();
        } else {
            const std::string& here = chain.back();
            // The count comes first because indexing the map with a missing key would create an
            // empty entry. The folder test stops paths that go on below a file.
            if (!g_machine.entries.count(here) || !g_machine.entries[here].folder) return false;
            std::string wanted = Lower(component), found;
            for (const std::string& child : ChildrenOf(here)) {
                const Entry& e = g_machine.entries[child];
                // Either name leads to the same key, so "GAMEFO~1" and "Game Folder" end at one
                // entry and later steps need not know which was used.
                if (Lower(e.name) == wanted || (!e.shortName.empty() && Lower(e.shortName) == wanted)) found = child;
            }
            if (found.empty()) return false;
            chain.push_back(found);
        }
        start = end + 1;
    }
    *key = chain.back();
    if (!g_machine.entries.count(*key)) return false;
    return !trailing || g_machine.entries[*key].folder;   // "name\" names a folder only
}

// The key must already be the lower-case full path. An entry with the same key is replaced, and
// parent folders are not created.
void Add(const std::string& key, const std::string& name, const std::string& shortName, bool folder,
         const std::string& bytes = std::string(), bool inUse = false, DWORD attributes = 0)
{
    Entry e;
    e.name = name;
    e.shortName = shortName;
    e.folder = folder;
    e.inUse = inUse;
    e.attributes = attributes;
    e.bytes = bytes;
    g_machine.entries[key] = e;
}

// The plain file the log tool's stand-ins open for a model file (not for one in use).
void WritePlainFile(const std::string& key, const std::string& bytes)
{
    // The whole key, backslashes included, serves as the file name. Where the backslash is an
    // ordinary character this makes one file in the current folder, with no folders to create.
    FILE* file = fopen(key.c_str(), "wb");
    if (!file) Finding("cannot write the plain file", key.c_str());
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    g_plainFiles.insert(key);
}

// Gives the first component of a registry path as eight hex digits: HKEY_LOCAL_MACHINE becomes
// "80000002". Meant for the values IsPredefined accepts.
std::string RegistryPath(HKEY key)
{
    char root[16];
    snprintf(root, sizeof root, "%08lx", (unsigned long)(ptrdiff_t)key);
    return root;
}

// An open key is nothing but its path; each call looks the path up again in the key map, so two
// handles on one key see the same values.
struct KeyHandle {
    std::string path;
};

// The results are gathered when the search begins, so a caller may delete files between two steps
// without disturbing the listing.
struct SearchHandle {
    std::vector<WIN32_FIND_DATAA> found;
    size_t next = 0;
};

// These keys have no object behind them: they are not in the handle set and need no closing.
bool IsPredefined(HKEY key)
{
    ptrdiff_t value = (ptrdiff_t)key;
    return value >= 0x80000000 && value <= 0x80000006;
}

bool KeyPath(HKEY key, std::string* path)
{
    if (IsPredefined(key)) {
        *path = RegistryPath(key);
        return true;
    }
    // Must come before the cast below, which reads the object; a handle already closed points to
    // freed memory.
    if (!g_machine.handles.count(key)) Finding("registry", "a key handle that is not open");
    *path = static_cast<KeyHandle*>(key)->path;
    return true;
}

// A null or empty subKey names the base key itself, which RegDeleteKeyA recognises by comparing
// the two paths. Otherwise "80000001" with "Software\Game" gives "80000001\software\game".
std::string SubKeyPath(const std::string& base, const char* subKey)
{
    std::string sub = subKey ? Lower(subKey) : std::string();
    return sub.empty() ? base : base + "\\" + sub;
}

// The caller owns the handle until RegCloseKey frees it; one that is forgotten shows up in
// ClearFakeMachine.
HKEY NewKeyHandle(const std::string& path)
{
    KeyHandle* handle = new KeyHandle{path};
    g_machine.handles.insert(handle);
    return handle;
}

// GI_FUZZ_TRACE=1 prints what the engine changes, for reading a finding's run.
bool Tracing()
{
    // Read once, at the first call. The variable only has to exist; its value does not matter.
    static const bool on = getenv("GI_FUZZ_TRACE") != nullptr;
    return on;
}

// What no undo may ever take, whatever a log says: drive roots, the system's own folders and
// files, the player's profile, and every key but the list of installed programs' entries (and
// the shared counts, which only the engine's own counting deletes).
bool IsProtectedFile(const std::string& path)
{
    // The loop below drops trailing backslashes, so "C:\Windows\" is compared as "c:\windows". It
    // stops at three characters to leave "c:\" whole.
    std::string p = Lower(path);
    while (p.size() > 3 && p.back() == '\\') p.pop_back();
    // The second test is for the network root, which has lost its last backslash in the loop:
    // "\\srv\share" matches once it is put back.
    if (IsRootKey(p) || IsRootKey(p + "\\")) return true;
    for (const char* folder : {"c:\\windows", "c:\\windows\\system32", "c:\\program files",
                               "c:\\windows\\start menu\\programs", "c:\\windows\\profiles"})
        if (p == folder) return true;
    // 26 is the length of the compared text. Testing only the start covers the profile folder and
    // everything below it, such as thesis.doc.
    if (p.compare(0, 26, "c:\\windows\\profiles\\player") == 0) return true;
    for (const char* file : {"c:\\windows\\win.ini", "c:\\windows\\system.ini", "c:\\autoexec.bat"})
        if (p == file) return true;
    return false;
}

bool IsProtectedKey(const std::string& keyPath, bool value)
{
    const std::string list = "80000002\\software\\microsoft\\windows\\currentversion\\uninstall\\";
    const std::string shared = "80000002\\software\\microsoft\\windows\\currentversion\\shareddlls";
    std::string k = Lower(keyPath);
    // Only values of the shared counts are exempt; deleting that key as a whole stays forbidden.
    if (value && k == shared) return false;
    // The list's path ends with a backslash and the key must be longer, so entries below the list
    // may go but the list key itself may not.
    return !(k.size() > list.size() && k.compare(0, list.size(), list) == 0);
}

// The gate every removal passes. File functions call it once the path resolves but before they
// look at attributes or use, so an attempt that is then refused is judged too, while one on a
// missing file is not.
void CheckReported(const char* what, const std::string& path, bool registry)
{
    // Registry items are left to the callers, because for a value the path given here is only its
    // name and does not tell the key.
    if (g_machine.watching && !registry && IsProtectedFile(path)) Finding(what, ("a protected item: " + path).c_str());
    if (Tracing()) fprintf(stderr, "  asked: %s: %s\n", what, path.c_str());
    if (!g_machine.watching) return;
    if (!g_machine.reportedValid) Finding(what, "nothing was reported before it");
    if (!g_machine.reportedUndo) Finding(what, "in the detection pass");
    if (g_machine.reportedSkipped) Finding(what, "the callback had vetoed it");
    // The same path, as the file system takes it: a removal may write the letters of its folder
    // as they are on disk.
    bool samePath = Lower(g_machine.reported) == Lower(path);
    // A registry removal is accepted after a registry report, or after a file report whose path
    // equals the text exactly. The latter fits the shared counts, whose value names are file
    // paths: a report of "c:\game folder\bin\a.dll" covers the value of that name.
    if (registry ? !g_machine.reportedRegistry && g_machine.reported != path : !samePath) {
        std::string detail = path + " after the report of " + g_machine.reported;
        Finding(what, detail.c_str());
    }
}

// ---- code pages ----

bool IsLead(BYTE c)
{
    // With code page 932 off no byte is a lead, and every function here then works byte by byte.
    // The gap between the two ranges holds single-byte characters.
    return g_machine.settings.codePage932 && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC));
}

// The range takes in the ASCII letters and the backslash (0x5C), so text has to be walked pair by
// pair: a trail byte taken alone could be mistaken for either.
bool IsTrail(BYTE c)
{
    return c >= 0x40 && c <= 0xFC && c != 0x7F;
}

// Pairs that stand for no character of the modelled code page.
bool IsUnassigned(BYTE lead, BYTE trail)
{
    return lead == 0x85 || lead == 0x86 || lead >= 0xF0 || (lead == 0x82 && trail < 0x4F);
}

// Cannot collide with a packed pair, since its high byte 0x30 is not a lead byte.
const WCHAR kDefaultWide = 0x30FB;   // the default character, stored as 0x81 0x45

// The small form of a character, as the system's lowering gives it.
void LowerPairInModel(BYTE* lead, BYTE* trail)
{
    // Only the trail changes, so a pair stays a pair and the length is kept. Full-width A, 0x82
    // 0x60, becomes 0x82 0x81; the Greek capitals move from 0x9F-0xB6 to 0xBF-0xD6.
    if (*lead == 0x82 && *trail >= 0x60 && *trail <= 0x79) *trail = (BYTE)(*trail + 0x21);   // full-width A-Z
    else if (*lead == 0x83 && *trail >= 0x9F && *trail <= 0xB6) *trail = (BYTE)(*trail + 0x20);   // Greek
}

}  // namespace

// ---- the interface of the model ----

void ResetFakeMachine(const FakeMachine& settings, const std::vector<FakeLog>& logs)
{
    // Comes first because it checks the handles of the previous run, which would be lost once the
    // machine is filled anew.
    ClearFakeMachine();
    g_machine.settings = settings;
    // The roots need entries of their own: Resolve begins its walk at one and fails if it is
    // missing.
    Add("c:\\", "c:", "", true);
    Add("d:\\", "d:", "", true);
    Add("\\\\srv\\share\\", "share", "", true);
    Add("c:\\windows", "WINDOWS", "", true);
    Add("c:\\windows\\system32", "system32", "", true);
    Add("c:\\windows\\system32\\kernel32.dll", "kernel32.dll", "", false, "MZ kernel", true);
    Add("c:\\windows\\system32\\shared.dll", "Shared.dll", "", false, "MZ shared");
    Add("c:\\game folder", "Game Folder", "GAMEFO~1", true);
    Add("c:\\game folder\\uninstall", "uninstall", "", true);
    Add("c:\\game folder\\bin", "bin", "", true);
    // In use, so DeleteFileA refuses it and the way left to remove it is ScheduleReplace.
    Add("c:\\game folder\\bin\\a.dll", "A.dll", "", false, "MZ a", true);
    Add("c:\\game folder\\bin\\game program.exe", "Game Program.exe", "GAMEPR~1.EXE", false, "MZ game");
    Add("c:\\game folder\\data", "data", "", true);
    // Read-only, so DeleteFileA refuses it until SetFileAttributesA has cleared the bit.
    Add("c:\\game folder\\data\\x.txt", "x.txt", "", false, "x", false, FILE_ATTRIBUTE_READONLY);
    Add("c:\\game folder\\saves", "Saves", "", true);
    Add("c:\\game folder\\saves\\my save.sav", "my save.sav", "MYSAVE~1.SAV", false, "player's");
    Add("c:\\windows\\win.ini", "WIN.INI", "", false, "[windows]");
    Add("c:\\windows\\system.ini", "SYSTEM.INI", "", false, "[boot]");
    Add("c:\\autoexec.bat", "AUTOEXEC.BAT", "", false, "@echo off");
    Add("c:\\program files", "Program Files", "PROGRA~1", true);
    Add("c:\\windows\\profiles", "Profiles", "", true);
    Add("c:\\windows\\profiles\\player", "player", "", true);
    Add("c:\\windows\\profiles\\player\\thesis.doc", "thesis.doc", "", false, "my thesis");
    Add("c:\\windows\\start menu", "Start Menu", "STARTM~1", true);
    Add("c:\\windows\\start menu\\programs", "Programs", "", true);
    Add("c:\\windows\\start menu\\programs\\game", "Game", "", true);
    Add("c:\\windows\\start menu\\programs\\game\\play.lnk", "Play.lnk", "", false, "link");
    Add("c:\\other", "Other", "", true);
    Add("c:\\other\\keep.dat", "keep.dat", "", false, "other product");
    Add("d:\\setup.exe", "SETUP.EXE", "", false, "MZ setup");
    Add("\\\\srv\\share\\net.dll", "net.dll", "", false, "MZ net");
    Add("\\\\srv\\share\\busy.dll", "busy.dll", "", false, "MZ busy", true);
    // The logs go in last and replace a fixed entry of the same path. A log in a folder that has
    // no entry is stored but cannot be resolved.
    for (const FakeLog& log : logs) {
        std::string key = Lower(log.path);
        // Without a backslash the search gives npos, and adding 1 wraps to 0, so the whole path
        // becomes the name.
        size_t slash = log.path.rfind('\\');
        Add(key, log.path.substr(slash + 1), "", false, log.bytes);
    }
    // The plain files of the fixed tree stay from one input to the next (only those deleted
    // are written again); the logs are written anew every time.
    std::set<std::string> logKeys;
    for (const FakeLog& log : logs) logKeys.insert(Lower(log.path));
    // Collected first and removed afterwards, because erasing from the set inside the loop over it
    // would invalidate the iterator.
    std::vector<std::string> stale;
    for (const std::string& key : g_plainFiles)
        if (!g_machine.entries.count(key)) stale.push_back(key);   // a log this input does not have
    for (const std::string& key : stale) {
        unlink(key.c_str());
        g_plainFiles.erase(key);
    }
    for (const auto& e : g_machine.entries) {
        if (e.second.folder || e.second.inUse) continue;
        if (logKeys.count(e.first) || !g_plainFiles.count(e.first)) WritePlainFile(e.first, e.second.bytes);
    }

    const std::string shared = "80000002\\software\\microsoft\\windows\\currentversion\\shareddlls";
    const std::string kList = "80000002\\software\\microsoft\\windows\\currentversion\\uninstall";
    // Indexing the map creates an empty key. Each parent is listed as well, since opening looks
    // for the exact path and enumeration shows only keys that have an entry of their own.
    for (const std::string& k : { std::string("80000002"), std::string("80000002\\software"),
                                  std::string("80000002\\software\\microsoft"),
                                  std::string("80000002\\software\\microsoft\\windows"),
                                  std::string("80000002\\software\\microsoft\\windows\\currentversion"), shared,
                                  kList, kList + "\\game 1234abcd", kList + "\\other",
                                  std::string("80000002\\software\\other"), std::string("80000001"),
                                  std::string("80000001\\software"), std::string("80000001\\software\\game"),
                                  std::string("80000001\\software\\game\\sub"), std::string("80000000"),
                                  std::string("80000000\\.game"), std::string("80000002\\system"),
                                  std::string("80000002\\system\\currentcontrolset"),
                                  std::string("80000002\\system\\currentcontrolset\\control"), std::string(kSessionManager) })
        g_machine.keys[k];
    // Another program's pending deletion, and one of the player's files (which keeps its folder).
    if (settings.windowsNT) {
        // The value is a row of source and target strings, each closed by a NUL, with one more NUL
        // at the end. An empty target means deletion: the first pair deletes keep.dat, the second
        // renames the save file to c:\saves.bak.
        std::string moves = std::string("\\??\\C:\\Other\\keep.dat") + '\0' + '\0' +
                            "\\??\\c:\\GAMEFO~1\\saves\\MYSAVE~1.SAV" + '\0' + "\\??\\c:\\saves.bak" + '\0' + '\0';
        g_machine.keys[kSessionManager][kPendingMoves] = std::make_pair((DWORD)REG_MULTI_SZ, moves);
    }
    // Stores the number as its four bytes in the machine's own order, which is how
    // RegQueryValueExA hands it back.
    auto dword = [](DWORD n) { return std::make_pair((DWORD)REG_DWORD, std::string((const char*)&n, 4)); };
    // Value names are file paths in lower case. The counts differ on purpose of the cases: taking
    // one from x.txt leaves 0, taking one from a.dll leaves 1.
    g_machine.keys[shared]["c:\\windows\\system32\\shared.dll"] = dword(3);
    g_machine.keys[shared]["c:\\game folder\\bin\\a.dll"] = dword(2);
    g_machine.keys[shared]["c:\\game folder\\data\\x.txt"] = dword(1);
    g_machine.keys[shared]["\\\\srv\\share\\net.dll"] = dword(2);
    // Type 1 is REG_SZ. The closing NUL belongs to the stored bytes and so counts in the size a
    // query returns.
    auto text = [](const std::string& t) { return std::make_pair(1u, t + std::string(1, '\0')); };
    g_machine.keys["80000002\\software\\microsoft\\windows\\currentversion"]["programfilesdir"] = text("C:\\Program Files");
    g_machine.keys[kList + "\\game 1234abcd"]["uninstallstring"] =
        text("\"c:\\Game Folder\\uninstall\\Uninstall.exe\" c:\\Game Folder\\uninstall\\game.log");
    g_machine.keys[kList + "\\other"]["uninstallstring"] = text("\"c:\\Other\\Uninstall.exe\" c:\\Other\\other.log");
    g_machine.keys["80000001\\software\\game"]["colour"] = std::make_pair(1u, std::string("blue", 5));
    g_machine.keys["80000001\\software\\game"]["name"] = std::make_pair(1u, std::string("Star", 5));
}

// Besides files and keys this drops the last report, the watching flag and the last error. The
// plain files stay on disk for the next input to use again.
void ClearFakeMachine()
{
    // A key or search handle still open here was never closed by the engine.
    if (!g_machine.handles.empty()) Finding("a handle left open", "a registry key or a directory search");
    g_machine = Machine();
}

// Takes the files off the disk and empties the set together; a name left in the set would make
// ResetFakeMachine believe its file still exists.
void RemovePlainFiles()
{
    for (const std::string& key : g_plainFiles) unlink(key.c_str());
    g_plainFiles.clear();
}

// To be called before the removal it announces. A null path marks a registry record; an undo of
// zero or a nonzero skipped makes the next watched removal a finding.
void NoteReported(const char* path, int undo, int skipped)
{
    if (Tracing()) fprintf(stderr, "reported (%s%s): %s\n", undo ? "undo" : "detection", skipped ? ", vetoed" : "", path ? path : "(registry)");
    g_machine.reportedValid = true;
    g_machine.reportedRegistry = path == nullptr;
    g_machine.reported = path ? path : "";
    g_machine.reportedUndo = undo;
    g_machine.reportedSkipped = skipped;
}

// Switching in either direction forgets the last report, so a removal right after it needs a fresh
// one.
void WatchReports(bool on)
{
    g_machine.watching = on;
    g_machine.reportedValid = false;
}

// Checks a lowering done elsewhere. Unlike CharLowerBuffA, it wants unassigned pairs kept as they
// are: 0x85 0x40 must stay, although the system's lowering would give 0x81 0x45. The length must
// not change, which also makes the reads of lowered below stay in range.
bool LoweredSoundly(const std::string& original, const std::string& lowered)
{
    if (original.size() != lowered.size()) return false;
    for (size_t i = 0; i < original.size();) {
        BYTE o = (BYTE)original[i], l = (BYTE)lowered[i];
        // A lead byte at the end or before a byte that cannot be a trail is compared alone, and
        // the byte after it by the ASCII rule.
        if (IsLead(o) && i + 1 < original.size() && IsTrail((BYTE)original[i + 1])) {
            BYTE lead = o, trail = (BYTE)original[i + 1];
            if (!IsUnassigned(lead, trail)) LowerPairInModel(&lead, &trail);
            if (l != lead || (BYTE)lowered[i + 1] != trail) return false;
            i += 2;
            continue;
        }
        BYTE expected = (o >= 'A' && o <= 'Z') ? (BYTE)(o + 0x20) : o;
        if (l != expected) return false;
        ++i;
    }
    return true;
}

// ---- Win32: code page ----

BOOL IsDBCSLeadByte(BYTE c)
{
    return IsLead(c);
}

// Packs a pair into one value instead of looking up its real character: 0x82 0x60 becomes 0x8260,
// which WideCharToMultiByte splits again. The length has to be given, as a negative one converts
// nothing.
int MultiByteToWideChar(UINT, DWORD, const char* text, int length, WCHAR* wide, int wideLength)
{
    int count = 0;
    for (int i = 0; i < length; ++count) {
        BYTE c = (BYTE)text[i];
        WCHAR w;
        if (IsLead(c) && i + 1 < length && IsTrail((BYTE)text[i + 1])) {
            BYTE trail = (BYTE)text[i + 1];
            w = IsUnassigned(c, trail) ? kDefaultWide : (WCHAR)(c << 8 | trail);
            i += 2;
        } else {
            w = IsLead(c) ? kDefaultWide : (WCHAR)c;
            ++i;
        }
        if (count < wideLength) wide[count] = w;
    }
    // Counting goes on past the end of the buffer so that a short one is noticed here. There is no
    // size query: a wideLength of 0 gives 0 for any text.
    return count <= wideLength ? count : 0;
}

int WideCharToMultiByte(UINT, DWORD, const WCHAR* wide, int wideLength, char* text, int length, const char*,
                        BOOL* usedDefault)
{
    std::string out;
    bool defaulted = false;
    for (int i = 0; i < wideLength; ++i) {
        WCHAR w = wide[i];
        if (w < 0x80 || (!g_machine.settings.codePage932 && w < 0x100)) {
            out += (char)w;
        } else if (g_machine.settings.codePage932 && w == kDefaultWide) {
            out += "\x81\x45";
        } else if (g_machine.settings.codePage932 && IsLead((BYTE)(w >> 8)) && IsTrail((BYTE)w)) {
            out += (char)(w >> 8);
            out += (char)w;
        } else {
            out += '?';
            defaulted = true;
        }
    }
    // Set before the length test, so the caller gets the flag even when the buffer is too small
    // and nothing is copied.
    if (usedDefault) *usedDefault = defaulted;
    if ((int)out.size() > length) return 0;
    memcpy(text, out.data(), out.size());
    return (int)out.size();
}

// Works in place and keeps the length. A lead byte in the last position has no partner and is left
// unchanged.
DWORD CharLowerBuffA(char* text, DWORD length)
{
    for (DWORD i = 0; i < length;) {
        BYTE c = (BYTE)text[i];
        if (IsLead(c) && i + 1 < length) {
            // As the system does: a pair that is no character becomes the default character.
            BYTE lead = c, trail = (BYTE)text[i + 1];
            // An unsuitable second byte is replaced along with its lead: 0x82 0x20 becomes 0x81
            // 0x45. MultiByteToWideChar differs here and converts the second byte on its own.
            if (!IsTrail(trail) || IsUnassigned(lead, trail)) {
                lead = 0x81;
                trail = 0x45;
            } else {
                LowerPairInModel(&lead, &trail);
            }
            text[i] = (char)lead;
            text[i + 1] = (char)trail;
            i += 2;
            continue;
        }
        if (c >= 'A' && c <= 'Z') text[i] = (char)(c + 0x20);
        ++i;
    }
    return length;
}

// ---- Win32: system ----

DWORD GetLastError()
{
    return g_machine.lastError;
}

void SetLastError(DWORD error)
{
    g_machine.lastError = error;
}

// Thread-local slots: the target runs on one thread, so a slot is one value. Slots are taken
// while the program's statics are made, so they are plain data that needs no making itself.
// Reading one clears the last error, as the system's does.
namespace {
void* g_slots[4];
DWORD g_slotsTaken;
}

DWORD TlsAlloc()
{
    // The value returned when all slots are taken is the one Windows uses for "out of indexes".
    if (g_slotsTaken == sizeof g_slots / sizeof g_slots[0]) return 0xFFFFFFFF;
    return g_slotsTaken++;
}

void* TlsGetValue(DWORD slot)
{
    if (slot >= g_slotsTaken) Finding("thread-local slot", "read before it was taken");
    g_machine.lastError = 0;
    return g_slots[slot];
}

BOOL TlsSetValue(DWORD slot, void* value)
{
    if (slot >= g_slotsTaken) Finding("thread-local slot", "set before it was taken");
    g_slots[slot] = value;
    return TRUE;
}

BOOL GetVersionExA(OSVERSIONINFOA* info)
{
    // Platform 2 with version 4.0 is Windows NT 4; platform 1 with 4.10 is Windows 98.
    info->dwPlatformId = g_machine.settings.windowsNT ? 2 : 1;
    info->dwMajorVersion = 4;
    info->dwMinorVersion = g_machine.settings.windowsNT ? 0 : 10;
    return TRUE;
}

// ---- Win32: file system ----

DWORD GetFileAttributesA(const char* path)
{
    std::string key;
    if (!path || !Resolve(path, &key, true)) {
        g_machine.lastError = ERROR_FILE_NOT_FOUND;
        return 0xFFFFFFFFu;
    }
    const Entry& e = g_machine.entries[key];
    if (e.folder) return e.attributes | FILE_ATTRIBUTE_DIRECTORY;
    // The normal bit is given only when no other is set, as Windows does.
    return e.attributes ? e.attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL SetFileAttributesA(const char* path, DWORD attributes)
{
    std::string key;
    if (!path || !Resolve(path, &key, true)) return FALSE;
    // Setting just the normal attribute therefore stores 0, which clears read-only and lets
    // DeleteFileA succeed.
    g_machine.entries[key].attributes = attributes & ~(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_NORMAL);
    return TRUE;
}

// Two forms are modelled: a folder followed by "\*.*", which lists it, and a plain path, which
// finds that one item. A wildcard anywhere else is a finding.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* found)
{
    std::string text = pattern ? pattern : "";
    SearchHandle search;
    auto add = [&](const std::string& name, const Entry* e) {
        WIN32_FIND_DATAA data;
        memset(&data, 0, sizeof data);
        snprintf(data.cFileName, sizeof data.cFileName, "%s", name.c_str());
        if (e) {
            snprintf(data.cAlternateFileName, sizeof data.cAlternateFileName, "%s", e->shortName.c_str());
            data.dwFileAttributes = e->attributes | (e->folder ? FILE_ATTRIBUTE_DIRECTORY : 0);
            data.nFileSizeLow = (DWORD)e->bytes.size();
        } else {
            data.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
        }
        search.found.push_back(data);
    };
    const std::string everything = "\\*.*";
    if (text.size() > everything.size() && text.compare(text.size() - everything.size(), everything.size(), everything) == 0) {
        std::string folder = text.substr(0, text.size() - everything.size());
        if (HasWildcard(folder)) Finding("a wildcard in a searched folder", pattern);
        std::string key;
        // The backslash is put back because a root needs it: "c:\*.*" leaves "c:", which has no
        // root until it becomes "c:\".
        if (Resolve(folder + "\\", &key, true) && g_machine.entries[key].folder) {
            // Roots have no dot entries, so an empty root finds nothing, while an empty folder
            // still yields "." and "..".
            if (!IsRootKey(key)) {
                add(".", nullptr);
                add("..", nullptr);
            }
            for (const std::string& child : ChildrenOf(key)) add(g_machine.entries[child].name, &g_machine.entries[child]);
        }
    } else {
        if (HasWildcard(text)) Finding("a directory search for a wildcard", pattern);
        std::string key;
        if (Resolve(text, &key, false)) {
            size_t slash = text.rfind('\\');
            std::string last = text.substr(slash + 1);
            // The name reported is the one asked for, although the path resolves to another
            // folder's key.
            if (last == "." || last == "..") add(last, nullptr);
            else add(g_machine.entries[key].name, &g_machine.entries[key]);
        }
    }
    if (search.found.empty()) {
        g_machine.lastError = ERROR_FILE_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    *found = search.found[0];
    SearchHandle* handle = new SearchHandle(search);
    // The first result has already been handed out, so the next step starts with the second.
    handle->next = 1;
    g_machine.handles.insert(handle);
    return handle;
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* found)
{
    if (!g_machine.handles.count(handle)) Finding("search", "a handle that is not open");
    SearchHandle* search = static_cast<SearchHandle*>(handle);
    if (search->next >= search->found.size()) {
        g_machine.lastError = 18;   // no more files
        return FALSE;
    }
    *found = search->found[search->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle)
{
    // Erasing both tests and forgets the handle, so closing it twice is caught before the object
    // is freed again.
    if (!g_machine.handles.erase(handle)) Finding("search", "closing a handle that is not open");
    delete static_cast<SearchHandle*>(handle);
    return TRUE;
}

BOOL DeleteFileA(const char* path)
{
    std::string key;
    // A trailing backslash is not accepted, since it can only name a folder.
    if (!path || !Resolve(path, &key, false)) return FALSE;
    CheckReported("a file deleted", path, false);
    Entry& e = g_machine.entries[key];
    if (e.folder || e.inUse || (e.attributes & FILE_ATTRIBUTE_READONLY)) {
        g_machine.lastError = ERROR_ACCESS_DENIED;
        return FALSE;
    }
    g_machine.entries.erase(key);
    // Dropping the key from the set makes the next ResetFakeMachine write the file again.
    if (g_plainFiles.erase(key)) unlink(key.c_str());
    return TRUE;
}

BOOL RemoveDirectoryA(const char* path)
{
    std::string key;
    if (!path || !Resolve(path, &key, true)) return FALSE;
    CheckReported("a folder removed", path, false);
    // Only an empty folder goes, so its files and subfolders have to be removed first.
    if (!g_machine.entries[key].folder || IsRootKey(key) || !ChildrenOf(key).empty()) {
        g_machine.lastError = ERROR_ACCESS_DENIED;
        return FALSE;
    }
    g_machine.entries.erase(key);
    return TRUE;
}

// The codes are those of Windows: 3 fixed disk, 5 CD-ROM, 4 network, 1 no such root. The trailing
// backslash is required, so "c:" gives 1.
UINT GetDriveTypeA(const char* root)
{
    std::string r = Lower(root ? root : "");
    if (r == "c:\\") return 3;
    if (r == "d:\\") return 5;
    if (r == "\\\\srv\\share\\") return 4;
    return 1;
}

BOOL GetDiskFreeSpaceA(const char* root, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters,
                       DWORD* totalClusters)
{
    // For a known root the sizes are fixed: 8 sectors of 512 bytes make a 4096-byte cluster, and
    // 100000 free ones make 409600000 bytes.
    if (GetDriveTypeA(root) == 1) return FALSE;
    *sectorsPerCluster = 8;
    *bytesPerSector = 512;
    *freeClusters = 100000;
    *totalClusters = 200000;
    return TRUE;
}

// The restart services: only the scheduling is modelled.
// The modelled machine never holds a replacement for the restart (the undo schedules none, as
// ScheduleReplace checks), so there is nothing to take back.
int CancelScheduledReplace(const char*)
{
    return 0;
}

int AnyScheduledReplace()
{
    return 0;
}

int ScheduleReplace(const char* source, const char* target, CopyCallback, void*, int realRun)
{
    // A rehearsal or a null target counts as success and changes nothing.
    if (!realRun || !target) return 1;
    if (source) Finding("a replacement scheduled", target);
    CheckReported("a deletion scheduled for the restart", target, false);
    // Windows NT keeps the deletion among its pending moves, which the undo reads back to
    // tell whether a folder is emptied at the restart; 95 and 98 write wininit.ini instead.
    if (g_machine.settings.windowsNT) {
        auto& value = g_machine.keys[kSessionManager][kPendingMoves];
        value.first = REG_MULTI_SZ;
        // The new pair must go before the closing NUL. A list ending in three NULs keeps two,
        // those of its last pair; then come the new source with its NUL, the empty target's NUL
        // and a new closing one. The file's entry itself stays in the tree.
        if (!value.second.empty()) value.second.pop_back();   // the list's closing NUL
        value.second += std::string("\\??\\") + target + '\0' + '\0' + '\0';
    }
    return 1;
}

// ---- Win32: registry ----

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD, DWORD, HKEY* result)
{
    std::string base;
    KeyPath(key, &base);
    std::string path = SubKeyPath(base, subKey);
    // On failure result is left untouched and no handle exists to be closed.
    if (!g_machine.keys.count(path)) return ERROR_FILE_NOT_FOUND;
    *result = NewKeyHandle(path);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD, char*, DWORD, DWORD, void*, HKEY* result, DWORD* disposition)
{
    std::string base;
    KeyPath(key, &base);
    std::string path = SubKeyPath(base, subKey);
    // Asked before the loop and the line after it create anything, or each key would seem to have
    // existed.
    bool existed = g_machine.keys.count(path) != 0;
    // Creates the parents from the top: "80000001\a\b" first adds "80000001", then "80000001\a".
    for (size_t slash = path.find('\\'); slash != std::string::npos; slash = path.find('\\', slash + 1))
        g_machine.keys[path.substr(0, slash)];
    g_machine.keys[path];
    *result = NewKeyHandle(path);
    if (disposition) *disposition = existed ? 2 : 1;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    if (IsPredefined(key)) return ERROR_SUCCESS;
    if (!g_machine.handles.erase(key)) Finding("registry", "closing a key that is not open");
    delete static_cast<KeyHandle*>(key);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    std::string path;
    KeyPath(key, &path);
    auto& values = g_machine.keys[path];
    // A null name stands for the key's default value, stored under the empty name.
    auto found = values.find(Lower(name ? name : ""));
    if (found == values.end()) return ERROR_FILE_NOT_FOUND;
    if (type) *type = found->second.first;
    DWORD needed = (DWORD)found->second.second.size();
    if (data) {
        // With data the buffer must hold the whole value; if not, the needed size is returned and
        // nothing is copied. Without data the call succeeds and only tells the size.
        if (!size || *size < needed) {
            if (size) *size = needed;
            return 234;   // more data
        }
        memcpy(data, found->second.second.data(), needed);
    }
    if (size) *size = needed;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    std::string path;
    KeyPath(key, &path);
    // Keeps exactly the bytes given and adds no NUL, so text has to be passed with its own.
    g_machine.keys[path][Lower(name ? name : "")] = std::make_pair(type, std::string((const char*)data, size));
    return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY key, const char* name)
{
    std::string path;
    KeyPath(key, &path);
    CheckReported("a registry value deleted", name ? name : "", true);
    // Needs the key's path, which CheckReported was not given: it saw only the name of the value.
    if (g_machine.watching && IsProtectedKey(path, true)) Finding("a registry value deleted", (path + ": " + (name ? name : "")).c_str());
    return g_machine.keys[path].erase(Lower(name ? name : "")) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG RegDeleteKeyA(HKEY key, const char* subKey)
{
    std::string base;
    KeyPath(key, &base);
    std::string path = SubKeyPath(base, subKey);
    CheckReported("a registry key deleted", path, true);
    if (g_machine.watching && IsProtectedKey(path, false)) Finding("a registry key deleted", path.c_str());
    // A key cannot be deleted through its own handle with an empty subKey. Both checks above have
    // been made by then, so even a failing attempt is judged.
    if (path == base || !g_machine.keys.count(path)) return ERROR_FILE_NOT_FOUND;
    bool hasSubKeys = false;
    for (const auto& k : g_machine.keys)
        if (k.first.size() > path.size() && k.first.compare(0, path.size() + 1, path + "\\") == 0) hasSubKeys = true;
    // Windows NT deletes a key only when it has no subkeys; 95 and 98 delete the whole tree.
    if (hasSubKeys && g_machine.settings.windowsNT) return ERROR_ACCESS_DENIED;
    // The whole map is walked because a key and its subkeys need not be neighbours: "game 2" sorts
    // between "game" and "game\sub", as a space comes before a backslash.
    for (auto k = g_machine.keys.begin(); k != g_machine.keys.end();) {
        bool below = k->first == path || k->first.compare(0, path.size() + 1, path + "\\") == 0;
        k = below ? g_machine.keys.erase(k) : std::next(k);
    }
    return ERROR_SUCCESS;
}

// The index counts direct subkeys in sorted order and is worked out anew at each call, so deleting
// one shifts those after it down by one. Names come back in lower case, as they are stored.
LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD*, char*, DWORD*, FILETIME*)
{
    std::string path;
    KeyPath(key, &path);
    DWORD i = 0;
    for (const auto& k : g_machine.keys) {
        if (k.first.size() <= path.size() + 1 || k.first.compare(0, path.size() + 1, path + "\\") != 0) continue;
        if (k.first.find('\\', path.size() + 1) != std::string::npos) continue;
        if (i++ != index) continue;
        std::string leaf = k.first.substr(path.size() + 1);
        // On entry nameLength includes room for the NUL, on return it does not: "game" needs 5 and
        // reports 4. A short buffer leaves it unchanged.
        if (leaf.size() + 1 > *nameLength) return 234;
        memcpy(name, leaf.c_str(), leaf.size() + 1);
        *nameLength = (DWORD)leaf.size();
        return ERROR_SUCCESS;
    }
    return 259;   // no more items
}

// Gives names only; type and data have to be fetched with RegQueryValueExA. As with subkeys,
// deleting a value moves the later ones down by one index.
LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD*, DWORD*, BYTE*, DWORD*)
{
    std::string path;
    KeyPath(key, &path);
    DWORD i = 0;
    for (const auto& v : g_machine.keys[path]) {
        if (i++ != index) continue;
        if (v.first.size() + 1 > *nameLength) return 234;
        memcpy(name, v.first.c_str(), v.first.size() + 1);
        *nameLength = (DWORD)v.first.size();
        return ERROR_SUCCESS;
    }
    return 259;
}
