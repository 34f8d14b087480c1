// Undo of one install-log record: removal of a recorded file or folder with the shared-file
// reference counts, and deletion of registry keys and values.
#include "uninstall_engine.h"

#include <windows.h>

#include "path_facts.h"
#include "paths.h"
#include "registry.h"
#include "restart.h"
#include "system_folders.h"
#include "undo_scope.h"
#include "runtime/memory.h"
#include "runtime/text.h"
#include "shared_dlls_names.h"

namespace {

const char SHARED_DLLS_KEY[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// A heap copy of the quoted argument of field n with its escapes removed, or null.
char* CopyQuotedArgument(const char* text, int n)
{
    char* start;
    char* end;
    if (!QuotedArgument(text, n, &start, &end)) return nullptr;
    size_t length = (size_t)(end - start);
    char* field = (char*)AllocateBlock(length + 1);
    if (!field) return nullptr;
    CopyBytes(field, start, length);
    field[length] = 0;
    UnescapeText(field);
    return field;
}

// ---- shared counts ----

SharedCount* FindSharedCount(SharedCount* table, const char* path, unsigned hash)
{
    for (; table; table = table->next)
        if (table->hash == hash && CompareTextNoCase(table->path, path) == 0) return table;
    return nullptr;
}

// The SharedDLLs value of a path: through the pass's key when there is one (opened here when
// it is not yet), else through a key of its own. A path that none of the key's value names
// (when the pass has read them) can be is not asked for.
unsigned char* ReadSharedValue(const char* path, SharedDllsKey* pass, unsigned* size)
{
    if (!pass) return (unsigned char*)RegReadKeyValue(HKEY_LOCAL_MACHINE, SHARED_DLLS_KEY, path, nullptr, size);
    if (!pass->key) {
        pass->key = RegOpenKeyFull(HKEY_LOCAL_MACHINE, SHARED_DLLS_KEY);
        if (pass->key) pass->names = ReadSharedDllsNames(pass->key, pass->records);
    }
    if (!pass->key || !MayHaveSharedValue(pass->names, path)) return nullptr;
    return (unsigned char*)RegReadValue(pass->key, path, nullptr, size);
}

// The pass's entry of a shared file, taken from SharedDLLs when the pass has none yet; null
// when the file is not counted (no value, or a count of 0 or 1: not shared with anyone).
// *uncountedValue: set to 1 when the path has a value that counts it 0 or 1.
SharedCount* LookUpSharedCount(SharedCount** table, const char* path, SharedDllsKey* passKey, int* uncountedValue)
{
    *uncountedValue = 0;
    unsigned hash = RecordHash(path);
    SharedCount* entry = FindSharedCount(*table, path, hash);
    if (entry) return entry;
    unsigned size = 0;
    unsigned char* value = ReadSharedValue(path, passKey, &size);
    unsigned count = 0;
    if (value && size >= 4) CopyBytes(&count, value, 4);
    *uncountedValue = value && count <= 1;
    FreeIfNotNull(value);
    if (count <= 1) return nullptr;
    entry = (SharedCount*)AllocateBlock(sizeof(SharedCount));
    if (!entry) return nullptr;
    CopyText(entry->path, path);
    entry->count = count;
    entry->hash = hash;
    entry->next = *table;
    *table = entry;
    return entry;
}

// Releases this record's reference; 1 when the file stays because others still count on it.
// A count lowered to 1 is written as no value at all: to an installation and to a removal the
// two mean the same (not shared), and an install that found no value wrote 2, so the removal
// leaves the key as that install found it.
int ReleaseSharedCount(SharedCount* entry, const char* path, int undo)
{
    if (entry->count) --entry->count;
    int kept = entry->count > 0 && FileExists(path);
    // The detection pass lowers only the pass's count, so that a later record of the same
    // file in this pass sees what the undo pass would leave.
    if (!undo) return kept;
    HKEY key = RegCreateKeyFull(HKEY_LOCAL_MACHINE, SHARED_DLLS_KEY, nullptr);
    if (key) {
        if (kept && entry->count > 1) {
            DWORD count = entry->count;
            RegWriteValue(key, path, REG_DWORD, &count, sizeof count);
        } else {
            RegDeleteValueA(key, path);
        }
        RegCloseKey(key);
    }
    return kept;
}

// The SharedDLLs value of a path the undo pass releases that counts it 0 or 1 (a value above 1
// has an entry and goes through ReleaseSharedCount): such a value counts no reference but this
// installation's, and left behind it would be litter that a later install takes for one.
void DropUncountedValue(const char* path, SharedDllsKey* passKey)
{
    HKEY own = passKey && passKey->key ? nullptr : RegOpenKeyFull(HKEY_LOCAL_MACHINE, SHARED_DLLS_KEY);
    HKEY key = own ? own : passKey->key;
    if (key) RegDeleteValueA(key, path);
    if (own) RegCloseKey(own);
}

// ---- files and folders ----

int IsFolder(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != 0xFFFFFFFF && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

const DWORD kNoAttributes = 0xFFFFFFFF;

int IsFolderAttributes(DWORD attributes)
{
    return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// ---- what Windows NT deletes at the restart ----

const char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";

// The paths Windows NT deletes at the next restart (its pending moves without a new name), in
// normalised form, as NUL-ended paths followed by an empty one; null when there are none or
// they cannot be read.
char* ReadPendingDeletions()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return nullptr;
    DWORD type = 0, size = 0;
    char* value = nullptr;
    if (RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size) {
        value = (char*)AllocateBlock((size_t)size + 2);
        if (value && RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, &type, (BYTE*)value, &size) != ERROR_SUCCESS) {
            FreeBlock(value);
            value = nullptr;
        }
    }
    RegCloseKey(key);
    if (!value) return nullptr;
    value[size] = value[size + 1] = 0;

    // Pairs of strings: the path, then its new name, empty for a deletion. A long form can be
    // longer than the name the system keeps, so the list grows as it needs.
    size_t capacity = (size_t)size + MAX_PATH + 1, used = 0;
    char* deletions = (char*)AllocateBlock(capacity);
    const char* end = value + size;
    for (const char* p = value; deletions && p < end;) {
        const char* from = p;
        p += TextLength(p) + 1;
        const char* to = p < end ? p : "";
        if (p < end) p += TextLength(p) + 1;
        if (!*from || *to) continue;
        if (CompareTextStart(from, "\\??\\", 4) == 0) from += 4;
        char normal[MAX_PATH];
        if (!NormalisePath(from, normal)) continue;
        size_t length = TextLength(normal);
        if (used + length + 2 > capacity) {
            capacity = 2 * capacity + length + 2;
            char* larger = (char*)ResizeBlock(deletions, capacity);
            if (!larger) FreeBlock(deletions);
            deletions = larger;
            if (!deletions) break;
        }
        CopyBytes(deletions + used, normal, length + 1);
        used += length + 1;
    }
    if (deletions) deletions[used] = 0;
    FreeBlock(value);
    return deletions;
}

int IsPendingDeletion(const char* deletions, const char* path)
{
    for (const char* p = deletions; *p; p += TextLength(p) + 1)
        if (CompareText(p, path) == 0) return 1;
    return 0;
}

// Whether the restart empties the folder: every entry in it is itself deleted at the restart,
// and so is everything below a folder among them. The folder's path is normalised.
int EmptiedAtRestart(const char* folder, const char* deletions)
{
    char pattern[MAX_PATH];
    size_t length = TextLength(folder);
    if (length + 4 >= MAX_PATH) return 0;
    CopyBytes(pattern, folder, length);
    CopyText(pattern + length, "\\*.*");
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    int emptied = 1;
    do {
        if (CompareText(found.cFileName, ".") == 0 || CompareText(found.cFileName, "..") == 0) continue;
        char entry[MAX_PATH];
        size_t nameLength = TextLength(found.cFileName);
        if (length + 1 + nameLength >= MAX_PATH) {
            emptied = 0;
            break;
        }
        CopyBytes(entry, folder, length);
        entry[length] = '\\';
        CopyBytes(entry + length + 1, found.cFileName, nameLength + 1);
        LowerCaseText(entry);
        emptied = IsPendingDeletion(deletions, entry) &&
                  (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || EmptiedAtRestart(entry, deletions));
    } while (emptied && FindNextFileA(search, &found));
    FindClose(search);
    return emptied;
}

// A folder that still holds something can go at the restart only on Windows NT, and only when
// all it holds goes then too: NT removes a folder at the restart only once it is empty.
int FolderGoesAtRestart(const char* folder)
{
    if (GetPlatformId() != PLATFORM_NT) return 0;
    char* deletions = ReadPendingDeletions();
    if (!deletions) return 0;
    int goes = EmptiedAtRestart(folder, deletions);
    FreeBlock(deletions);
    return goes;
}

// Whether two paths differ in the letter case of ASCII letters at most.
int SameButAsciiCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        char ca = *a, cb = *b;
        if (ca >= 'A' && ca <= 'Z') ca = (char)(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = (char)(cb - 'A' + 'a');
        if (ca != cb) return 0;
    }
    return *a == *b;
}

// The path as the file system writes its folder, for the system calls of an undo pass. The
// record's path is in lower case, and Wine looks for every name that is not so on disk through
// its folder's whole listing, for every call; the folder's own form is looked up once per pass,
// through the remembered facts, and the name is taken as recorded. A folder that cannot be found,
// or whose form differs in more than the case of ASCII letters, leaves the path as recorded.
const char* OnDiskPath(const char* path, char* out)
{
    PathFacts* facts = CurrentPathFacts();
    if (!facts) return path;
    const char* last = FindLastSeparator(path);
    if (!last || last == path) return path;
    size_t folderLength = (size_t)(last - path);
    // A folder met before in this pass is taken as it was found (should this pass have removed
    // it since, the path fails the same way in either form).
    size_t knownLength = 0;
    const char* known = RecallLongFolder(facts, path, folderLength, &knownLength);
    char folder[MAX_PATH];
    if (known) {
        if (knownLength != folderLength) return path;
        CopyBytes(folder, known, folderLength);
        folder[folderLength] = 0;
    } else {
        CopyBytes(folder, path, folderLength);
        folder[folderLength] = 0;
        unsigned capacity = sizeof folder;
        if (!GetLongPath(folder, &capacity) || TextLength(folder) != folderLength) return path;
    }
    CopyBytes(out, folder, folderLength);
    CopyText(out + folderLength, last);
    return SameButAsciiCase(out, path) ? out : path;
}

// attributes: the path's, read just before; onDisk: the path as OnDiskPath gives it.
int ClassifyPath(const char* path, const char* onDisk, DWORD attributes, const SharedCount* entry, int undo)
{
    if (attributes == kNoAttributes) return UNDO_MISSING;
    // An item that others still count on is kept: neither whether it is in use nor what a
    // folder still holds stands in the way (the upper folders of every log chain are such items).
    if (entry && entry->count > 1) return UNDO_OK;
    int status = UNDO_OK;
    int writable = TestFileWritableWithAttributes(onDisk, attributes);
    if (writable == WRITABLE_NO) status = UNDO_CANNOT_REMOVE;
    else if (writable == WRITABLE_AT_RESTART) status = UNDO_IN_USE;
    // Only the undo pass has removed the folder's recorded contents before it comes to the
    // folder. What it still holds stays unless the restart takes all of it: the player's own
    // files, or files in use left in place, keep the folder there.
    if (status == UNDO_OK && undo && IsFolderAttributes(attributes) && !IsEmptyFolder(onDisk))
        status = FolderGoesAtRestart(path) ? UNDO_IN_USE : UNDO_CANNOT_REMOVE;
    return status;
}

int RemoveAs(const char* path, DWORD attributes)
{
    return IsFolderAttributes(attributes) ? RemoveDirectoryA(path) : DeleteFileA(path);
}

// Removes the path by the kind it had when it was classified (attributes), or else leaves it for
// the restart. The callback came in between: should the removal fail, the path is looked at
// again, and what has gone meanwhile, or changed its kind, is taken as it is now.
void RemovePath(const char* path, const char* onDisk, DWORD attributes, int status)
{
    if (attributes != kNoAttributes && RemoveAs(onDisk, attributes)) return;
    DWORD now = GetFileAttributesA(onDisk);
    if (now == kNoAttributes) return;
    int sameKind = attributes != kNoAttributes && IsFolderAttributes(now) == IsFolderAttributes(attributes);
    if (!sameKind && RemoveAs(onDisk, now)) return;
    // The restart gets the path as recorded, as ever.
    if (status != UNDO_CANNOT_REMOVE) ScheduleReplace(nullptr, path, nullptr, nullptr, 1);
}

// The normalised path of a record's field. A record that the line parser normalised in this
// pass already holds the long form: looking it up again (a directory search per component)
// would give the same names, since nothing was created meanwhile, so it is only lower-cased
// (a path after "!" keeps its letters in the record).
int NormaliseField(const char* field, char* path, int parsed)
{
    if (!parsed) return NormalisePath(field, path);
    path[0] = 0;
    size_t length = TextLength(field);
    if (length >= MAX_PATH) return 0;
    CopyBytes(path, field, length + 1);
    LowerCaseText(path);
    return 1;
}

// Tells the callback of a record that is not undone, whatever it answers.
void Refuse(char* item, UndoCallback callback, void* context, int undo)
{
    UndoInfo info = { 0, UNDO_REFUSED, item, 0 };
    if (callback) callback(&info, undo, context);
}

void UndoDelete(const char* text, UndoCallback callback, void* context, int undo, SharedCount** table, int parsed,
                SharedDllsKey* sharedDlls, const UndoScope* scope)
{
    char* field = CopyQuotedArgument(text, 4);
    char path[MAX_PATH];
    // A path that does not fit the system's path buffers cannot be named to it: passed over.
    int fits = field && NormaliseField(field, path, parsed);
    FreeIfNotNull(field);
    if (!fits || !path[0]) return;

    int standing = PathStanding(scope, CurrentSystemFolders(), path);
    if (standing == PATH_NOT_OURS) {
        Refuse(path, callback, context, undo);
        return;
    }
    int uncountedValue = 0;
    SharedCount* entry = LookUpSharedCount(table, path, sharedDlls, &uncountedValue);
    // What the installation cannot have made gives back a reference it counts, but is never
    // removed: only a count that others still hold keeps it without a refusal.
    if (standing == PATH_KEPT && !(entry && entry->count > 1)) {
        Refuse(path, callback, context, undo);
        return;
    }
    char onDiskBuffer[MAX_PATH];
    const char* onDisk = OnDiskPath(path, onDiskBuffer);
    DWORD attributes = GetFileAttributesA(onDisk);
    UndoInfo info = { entry ? entry->count : 0, ClassifyPath(path, onDisk, attributes, entry, undo), path, 0 };
    if (callback) {
        callback(&info, undo, context);
        if (info.skip) return;
    }
    int kept = entry && ReleaseSharedCount(entry, path, undo);
    if (undo && !kept) {
        // A replacement an installation left for the restart would bring the file back after
        // its removal, and its temporary copy would stay for good.
        if (!IsFolderAttributes(attributes) && (!scope || scope->replacementsPending)) CancelScheduledReplace(path);
        RemovePath(path, onDisk, attributes, info.status);
        // Gone now, left for the restart, or kept for what the player put in it: the value
        // counted no one else's reference either way.
        if (uncountedValue) DropUncountedValue(path, sharedDlls);
    }
}

// ---- registry ----

struct RootKey {
    const char* name;
    HKEY key;
};

const RootKey ROOT_KEYS[] = {
    { "hkey_classes_root", HKEY_CLASSES_ROOT },
    { "hkey_current_user", HKEY_CURRENT_USER },
    { "hkey_local_machine", HKEY_LOCAL_MACHINE },
    { "hkey_users", HKEY_USERS },
    { "hkey_current_config", HKEY_CURRENT_CONFIG },
    { "hkey_dyn_data", HKEY_DYN_DATA },
};

// The root key named before the first backslash (a leading part of a name selects the first name
// it begins), with *subKey after that backslash; null for a text without a backslash or a root
// part that names nothing (an empty part included).
HKEY FindRootKey(const char* keyText, const char** subKey)
{
    const char* p = keyText;
    while (*p && *p != '\\') p = NextChar(p);
    if (*p != '\\' || p == keyText) return nullptr;
    size_t length = (size_t)(p - keyText);
    for (const RootKey& root : ROOT_KEYS) {
        if (CompareTextStartNoCase(keyText, root.name, length) == 0) {
            *subKey = p + 1;
            return root.key;
        }
    }
    return nullptr;
}

int Notify(UndoCallback callback, void* context, int undo)
{
    UndoInfo info = { 0, UNDO_OK, nullptr, 0 };
    if (callback) callback(&info, undo, context);
    return info.skip == 0;
}

// A refused registry record is reported by its key text, and its value's name after a backslash.
void RefuseRegistry(const char* text, char* keyText, int kind, UndoCallback callback, void* context, int undo)
{
    char item[MAX_PATH];
    size_t used = 0;
    char* valueName = kind == RECORD_REG_DELETE_VALUE ? CopyQuotedArgument(text, 5) : nullptr;
    const char* parts[] = { keyText, valueName ? "\\" : "", valueName ? valueName : "" };
    for (const char* part : parts) {
        size_t length = TextLength(part);
        if (used + length >= sizeof item) length = sizeof item - 1 - used;
        CopyBytes(item + used, part, length);
        used += length;
    }
    item[used] = 0;
    FreeIfNotNull(valueName);
    LowerCaseText(item);
    Refuse(item, callback, context, undo);
}

// Whether the key is there to be deleted (or its value), read without the right to change it.
int KeyExists(HKEY root, const char* subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 0;
    RegCloseKey(key);
    return 1;
}

void UndoRegistry(const char* text, int kind, UndoCallback callback, void* context, int undo, const UndoScope* scope)
{
    char* keyText = CopyQuotedArgument(text, 4);
    if (!keyText) return;
    const char* subKey = nullptr;
    HKEY root = FindRootKey(keyText, &subKey);
    // An empty subkey would name the root key itself, which is never an installed key; a key
    // that is not there changes nothing, whoever's it would be.
    if (!root || !*subKey || !KeyExists(root, subKey)) {
    } else if (!KeyIsOurs(scope, root, subKey)) {
        RefuseRegistry(text, keyText, kind, callback, context, undo);
    } else if (kind == RECORD_REG_DELETE_KEY) {
        if (Notify(callback, context, undo) && undo) RegDeleteKeyA(root, subKey);
    } else {
        HKEY key = RegOpenKeyFull(root, subKey);
        char* valueName = key ? CopyQuotedArgument(text, 5) : nullptr;
        if (valueName && Notify(callback, context, undo) && undo) RegDeleteValueA(key, valueName);
        FreeIfNotNull(valueName);
        if (key) RegCloseKey(key);
    }
    FreeBlock(keyText);
}

void UndoAnyRecord(const char* text, UndoCallback callback, void* context, int undo, SharedCount** table, int parsed,
                   SharedDllsKey* sharedDlls, const UndoScope* scope)
{
    // A record damaged on disk (a time stamp that is none, an argument cut short) may name
    // anything but what was recorded.
    if (!text || !RecordParses(text)) return;
    int kind = RecordKind(text);
    if (kind == RECORD_DELETE) UndoDelete(text, callback, context, undo, table, parsed, sharedDlls, scope);
    else if (kind == RECORD_REG_DELETE_KEY || kind == RECORD_REG_DELETE_VALUE)
        UndoRegistry(text, kind, callback, context, undo, scope);
}

}  // namespace

void UndoRecord(const char* text, UndoCallback callback, void* context, int undo, SharedCount** table)
{
    UndoAnyRecord(text, callback, context, undo, table, 0, nullptr, nullptr);
}

void UndoParsedRecord(const char* text, UndoCallback callback, void* context, int undo, SharedCount** table,
                      SharedDllsKey* sharedDlls, const UndoScope* scope)
{
    UndoAnyRecord(text, callback, context, undo, table, 1, sharedDlls, scope);
}

int IsEmptyFolder(const char* path)
{
    if (!path || !IsFolder(path)) return 0;
    char pattern[MAX_PATH + 8];
    size_t length = (size_t)(FindTrailingSeparators(path) - path);
    if (length >= MAX_PATH) return 0;
    CopyBytes(pattern, path, length);
    CopyText(pattern + length, "\\*.*");
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    // A drive root has no "." and "..": finding nothing at all means empty, failing otherwise does not.
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    int empty = 1;
    do {
        if (CompareText(found.cFileName, ".") != 0 && CompareText(found.cFileName, "..") != 0) {
            empty = 0;
            break;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return empty;
}

void FreeSharedCounts(SharedCount* table)
{
    while (table) {
        SharedCount* next = table->next;
        FreeBlock(table);
        table = next;
    }
}
