#include "undo_scope.h"


#include "install_log.h"
#include "paths.h"
#include "registry.h"
#include "restart.h"
#include "system_folders.h"
#include "uninstall_engine.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace {

const char kListKey[] = "software\\microsoft\\windows\\currentversion\\uninstall\\";

// Files of the system's own, which no installation of a game makes: refused in a drive root and
// in the Windows and system folders, whatever a log says.
const char* const kSystemFiles[] = {
    "win.ini", "system.ini", "wininit.ini", "control.ini", "progman.ini", "protocol.ini", "winfile.ini",
    "config.sys", "autoexec.bat", "msdos.sys", "io.sys", "command.com", "boot.ini", "ntldr", "ntdetect.com",
    "bootsect.dos", "pagefile.sys", "hiberfil.sys", "win386.swp", "user.dat", "system.dat", "user.da0",
    "system.da0", "win.com", "regedit.exe", "explorer.exe", "kernel32.dll", "user32.dll", "gdi32.dll",
    "advapi32.dll", "shell32.dll", "ntdll.dll",
};

int SamePath(const char* a, const char* b) { return CompareText(a, b) == 0; }

// Whether path lies below folder (not the folder itself). Both normalised; folder without a
// trailing backslash unless it is a drive root.
int IsBelow(const char* path, const char* folder)
{
    size_t length = TextLength(folder);
    if (!length || CompareTextStart(path, folder, length) != 0) return 0;
    if (folder[length - 1] == '\\') return path[length] != 0;
    return path[length] == '\\' && path[length + 1] != 0;
}

int IsSystemFile(const SystemFolders* folders, const char* path)
{
    const char* last = FindLastSeparator(path);
    if (!last) return 0;
    const char* name = last + 1;
    int known = 0;
    for (const char* file : kSystemFiles) known = known || SamePath(name, file);
    if (!known) return 0;
    char parent[MAX_PATH];
    size_t length = (size_t)(last - path);
    CopyBytes(parent, path, length);
    parent[length] = 0;
    if (IsDriveRoot(path) || (FindRootEnd(path) && FindRootEnd(path) == last + 1)) return 1;
    for (int i = 0; folders && i < folders->count; ++i)
        if (folders->folders[i].kind == SYSTEM_FOLDER_WINDOWS && SamePath(parent, folders->folders[i].path)) return 1;
    return 0;
}

int IsSystemFolderItself(const SystemFolders* folders, const char* path)
{
    for (int i = 0; folders && i < folders->count; ++i)
        if (SamePath(path, folders->folders[i].path)) return 1;
    return 0;
}

int InPrograms(const SystemFolders* folders, const char* path)
{
    for (int i = 0; folders && i < folders->count; ++i)
        if (folders->folders[i].kind == SYSTEM_FOLDER_PROGRAMS && IsBelow(path, folders->folders[i].path)) return 1;
    return 0;
}

// Below a guarded folder (the player's documents, desktop, profile) that the destination is
// not in.
int InForeignGuardedFolder(const SystemFolders* folders, const char* path, const char* destination)
{
    for (int i = 0; folders && i < folders->count; ++i) {
        const SystemFolder& folder = folders->folders[i];
        if (folder.kind != SYSTEM_FOLDER_GUARDED || !IsBelow(path, folder.path)) continue;
        if (!destination || !(SamePath(destination, folder.path) || IsBelow(destination, folder.path))) return 1;
    }
    return 0;
}

// Whether a guarded folder holds both the path and the destination (or is the destination):
// the installation was made inside a player's folder that the path lies in.
int InGuardedFolderWith(const SystemFolders* folders, const char* path, const char* destination)
{
    for (int i = 0; folders && i < folders->count; ++i) {
        const SystemFolder& folder = folders->folders[i];
        if (folder.kind == SYSTEM_FOLDER_GUARDED && IsBelow(path, folder.path) &&
            (SamePath(destination, folder.path) || IsBelow(destination, folder.path)))
            return 1;
    }
    return 0;
}

// The folders that hold the log: the log's folder and every folder above it, below the root.
int IsOfLogChain(const UndoScope* scope, const char* path)
{
    return scope->log[0] && IsBelow(scope->log, path) && !IsDriveRoot(path);
}

int IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A quoted argument that starts its field (after an optional "!"), as the writer puts it; the
// position after its closing quote, or null.
const char* ArgumentEnd(const char* text, int n)
{
    const char* field = FieldStart(text, n);
    if (!field) return nullptr;
    if (*field == '!') ++field;
    if (*field != '"') return nullptr;
    char* start;
    char* end;
    if (!QuotedArgument(text, n, &start, &end) || start != field + 1) return nullptr;
    return end + 1;
}

int OnlyBlanks(const char* text)
{
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\v' && *text != '\f') return 0;
    return 1;
}

// Whether an entry's name ends in a blank and eight hexadecimal digits that are one of the
// log's hash values.
int NameCarriesLogHash(const char* entryKey, const char* log)
{
    size_t length = TextLength(entryKey);
    if (length < 9 || entryKey[length - 9] != ' ') return 0;
    unsigned value = 0;
    for (const char* p = entryKey + length - 8; *p; ++p) {
        if (!IsHexDigit(*p)) return 0;
        unsigned digit = *p <= '9' ? (unsigned)(*p - '0') : (unsigned)((*p | 0x20) - 'a' + 10);
        value = value * 16 + digit;
    }
    return value - ListEntryHash(log) < (unsigned)LIST_ENTRY_CANDIDATES;
}

// Whether the entry below the list key names the log: its uninstall string starts the
// launcher with this log's path. An entry whose uninstall string is not written yet is told by
// its name: setup creates the key and then writes its values, and a setup stopped in between
// leaves a key that only its name ties to the log.
int EntryNamesLog(const char* entryKey, const char* log)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, entryKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return -1;
    unsigned type = 0, size = 0;
    char* command = (char*)RegReadValue(key, "UninstallString", &type, &size);
    RegCloseKey(key);
    int names = 0;
    if (command && size && FindByte(command, 0, size)) {
        const char* path = LogPathOfUninstallString(command);
        char normal[MAX_PATH];
        names = path && NormalisePath(path, normal) && SamePath(normal, log);
    }
    else if (!command) {
        names = NameCarriesLogHash(entryKey, log);
    }
    FreeIfNotNull(command);
    return names;
}

// The item a path names, in the form the folders are compared in: forward slashes as
// backslashes, runs of them as one (the system reads them so; a network path keeps its leading
// pair) and none at the end but a drive root's; 0 for a path with a "." or ".." part, which can
// name any other item and which no installation writes.
int CanonicalItem(const char* path, char* out)
{
    size_t used = 0;
    const char* p = path;
    if ((p[0] == '\\' || p[0] == '/') && (p[1] == '\\' || p[1] == '/')) {
        out[used++] = '\\';
        out[used++] = '\\';
        p += 2;
    }
    while (*p) {
        const char* start = p;
        while (*p && *p != '\\' && *p != '/') p = NextChar(p);
        size_t length = (size_t)(p - start);
        if ((length == 1 && start[0] == '.') || (length == 2 && start[0] == '.' && start[1] == '.')) return 0;
        if (used + length + 2 > MAX_PATH) return 0;
        CopyBytes(out + used, start, length);
        used += length;
        if (!*p) break;
        while (*p == '\\' || *p == '/') ++p;
        if (*p || (length == 2 && start[1] == ':' && used == 2)) out[used++] = '\\';
    }
    out[used] = 0;
    return used != 0;
}

}  // namespace

void MakeUndoScope(const char* normalisedLog, UndoScope* scope)
{
    scope->log[0] = scope->destination[0] = 0;
    scope->replacementsPending = AnyScheduledReplace();
    if (!normalisedLog || TextLength(normalisedLog) >= MAX_PATH) return;
    CopyText(scope->log, normalisedLog);
    CopyText(scope->destination, normalisedLog);
    // Up two levels: the log's folder, then the folder that holds it (a drive root keeps its
    // backslash).
    for (int up = 0; up < 2; ++up) {
        char* last = FindLastSeparator(scope->destination);
        char* root = FindRootEnd(scope->destination);
        if (!last || !root) break;
        if (last + 1 <= root) {
            *root = 0;
            break;
        }
        *last = 0;
    }
}

int PathStanding(const UndoScope* scope, const SystemFolders* folders, const char* recorded)
{
    char path[MAX_PATH];
    if (!recorded || !CanonicalItem(recorded, path)) return PATH_NOT_OURS;
    if (!FindRootEnd(path) || IsDriveRoot(path)) return PATH_NOT_OURS;
    if (IsSystemFile(folders, path)) return PATH_NOT_OURS;
    if (IsSystemFolderItself(folders, path)) return PATH_KEPT;
    if (InPrograms(folders, path)) return PATH_OURS;
    // The player's own folders: only an installation made inside one of them removes anything
    // there, and only what lies in its destination or its log's chain.
    const char* destination = scope && scope->log[0] ? scope->destination : nullptr;
    if (!InForeignGuardedFolder(folders, path, destination)) return PATH_OURS;
    // A destination above a player's folder (a drive root, the Windows folder) was not made
    // inside it: what lies there stays.
    if (destination && InGuardedFolderWith(folders, path, destination) &&
        (SamePath(path, destination) || IsBelow(path, destination) || IsOfLogChain(scope, path)))
        return PATH_OURS;
    return PATH_KEPT;
}

int KeyIsOurs(const UndoScope* scope, HKEY root, const char* subKey)
{
    if (root != HKEY_LOCAL_MACHINE || !subKey) return 0;
    size_t prefix = sizeof kListKey - 1;
    if (CompareTextStartNoCase(subKey, kListKey, prefix) != 0) return 0;
    const char* name = subKey + prefix;
    const char* nameEnd = name;
    while (*nameEnd && *nameEnd != '\\') nameEnd = NextChar(nameEnd);
    if (nameEnd == name) return 0;
    if (!scope || !scope->log[0]) return 1;
    size_t entryLength = (size_t)(nameEnd - subKey);
    if (entryLength >= MAX_PATH) return 0;
    char entryKey[MAX_PATH];
    CopyBytes(entryKey, subKey, entryLength);
    entryKey[entryLength] = 0;
    // An entry that is not there (yet, or any more) holds nothing to lose.
    return EntryNamesLog(entryKey, scope->log) != 0;
}

int GoesLast(const UndoScope* scope, const char* text)
{
    if (!scope || !scope->log[0]) return 0;
    int kind = RecordKind(text);
    if (kind != RECORD_DELETE && kind != RECORD_REG_DELETE_KEY) return 0;
    char* start;
    char* end;
    if (!QuotedArgument(text, 4, &start, &end) || end - start >= LOG_ESCAPED_CAPACITY) return 0;
    char item[LOG_ESCAPED_CAPACITY];
    CopyBytes(item, start, (size_t)(end - start));
    item[end - start] = 0;
    UnescapeText(item);
    LowerCaseText(item);
    if (kind == RECORD_REG_DELETE_KEY) {
        static const char kEntries[] = "hkey_local_machine\\software\\microsoft\\windows\\currentversion\\uninstall\\";
        return CompareTextStart(item, kEntries, sizeof kEntries - 1) == 0;
    }
    if (SamePath(item, scope->log) || IsOfLogChain(scope, item)) return 1;
    // The launcher and its strings beside the log.
    const char* last = FindLastSeparator(item);
    const char* logLast = FindLastSeparator(scope->log);
    if (!last || !logLast || last - item != logLast - scope->log || CompareTextStart(item, scope->log, (size_t)(last - item)) != 0)
        return 0;
    return SamePath(last + 1, "uninstall.exe") || SamePath(last + 1, "strings.dat");
}

int RecordParses(const char* text)
{
    if (!text) return 0;
    for (int i = 0; i < 16; ++i)
        if (!IsHexDigit(text[i])) return 0;
    if (text[16] != ':') return 0;
    int kind = RecordKind(text);
    if (kind == RECORD_NONE) return 1;
    const char* end = ArgumentEnd(text, 4);
    if (!end) return 0;
    char* start;
    char* close;
    QuotedArgument(text, 4, &start, &close);
    if (start == close) return 0;
    if (kind == RECORD_REG_DELETE_VALUE) {
        if (*end != ':') return 0;
        end = ArgumentEnd(text, 5);
        if (!end) return 0;
    }
    return OnlyBlanks(end);
}

// 32-bit FNV-1a.
unsigned ListEntryHash(const char* normalisedLog)
{
    unsigned hash = 2166136261u;
    for (const unsigned char* p = (const unsigned char*)normalisedLog; *p; ++p) hash = (hash ^ *p) * 16777619u;
    return hash;
}

const char* LogPathOfUninstallString(const char* command)
{
    if (!command || command[0] != '"') return nullptr;
    // A double quote is never the trail byte of a double-byte character.
    const char* end = FindChar(command + 1, '"');
    if (!end) return nullptr;
    const char* log = end + 1;
    while (*log == ' ' || *log == '\t') ++log;
    return log;
}
