// Access test of a path or a whole tree, and removal (or counting) of trees. Paths are built
// in MAX_PATH buffers: a folder and entry name that would not fit there make the test answer
// ACCESS_DENIED and the removal fail, rather than being cut short.
#include "path_access.h"
#include "paths.h"
#include "restart.h"

#include <windows.h>
#include "runtime/memory.h"
#include "runtime/text.h"

namespace {

const DWORD kNoAttributes = 0xFFFFFFFF;

// "folder\name" into out (MAX_PATH bytes), without doubling the folder's trailing separator;
// 0 when it does not fit.
int JoinPath(char* out, const char* folder, const char* name)
{
    size_t folderLength = (size_t)(FindTrailingSeparators(folder) - folder);
    size_t nameLength = TextLength(name);
    if (folderLength + 1 + nameLength >= MAX_PATH) return 0;
    CopyBytes(out, folder, folderLength);
    out[folderLength] = '\\';
    CopyBytes(out + folderLength + 1, name, nameLength + 1);
    return 1;
}

int IsDotEntry(const char* name)
{
    return CompareText(name, ".") == 0 || CompareText(name, "..") == 0;
}

const char* LastComponent(const char* path)
{
    const char* last = FindLastSeparator(path);
    return last ? last + 1 : path;
}

// Equal names, ASCII letters compared without case; a double-byte character must match
// byte for byte (its trail byte may look like a letter).
int SameNameIgnoringAsciiCase(const char* a, const char* b)
{
    while (*a && *b) {
        const char* nextA = NextChar(a);
        const char* nextB = NextChar(b);
        size_t length = (size_t)(nextA - a);
        if (length != (size_t)(nextB - b)) return 0;
        if (length == 1) {
            char ca = *a, cb = *b;
            if (ca >= 'A' && ca <= 'Z') ca = (char)(ca - 'A' + 'a');
            if (cb >= 'A' && cb <= 'Z') cb = (char)(cb - 'A' + 'a');
            if (ca != cb) return 0;
        } else if (CompareBytes(a, b, length) != 0) {
            return 0;
        }
        a = nextA;
        b = nextB;
    }
    return *a == *b;
}

// The access of one existing file. A file in use can be removed at restart on NT; Windows
// 95/98 record that in wininit.ini by short name, which only restores the file's own name
// when that name already is its short name.
int TestFileAccess(const char* path)
{
    int writable = TestFileWritable(path);
    if (writable == WRITABLE_YES) return ACCESS_WRITABLE;
    if (writable == WRITABLE_NO) return ACCESS_DENIED;
    if (GetPlatformId() == PLATFORM_NT) return ACCESS_AT_RESTART;
    char shortPath[MAX_PATH];
    DWORD length = GetShortPathNameA(path, shortPath, sizeof shortPath);
    if (length == 0 || length >= sizeof shortPath) return ACCESS_DENIED;
    return SameNameIgnoringAsciiCase(LastComponent(shortPath), LastComponent(path)) ? ACCESS_AT_RESTART
                                                                                    : ACCESS_DENIED;
}

// The combined access of every entry of an existing folder.
int TestFolderAccess(const char* folder)
{
    char pattern[MAX_PATH];
    if (!JoinPath(pattern, folder, "*.*")) return ACCESS_DENIED;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return ACCESS_FREE;
    int nt = GetPlatformId() == PLATFORM_NT;
    int result = ACCESS_FREE;
    do {
        if (IsDotEntry(found.cFileName)) continue;
        char entry[MAX_PATH];
        int access = JoinPath(entry, folder, found.cFileName) ? TestPathAccess(entry, 0) : ACCESS_DENIED;
        if (access == ACCESS_DENIED) {
            result = ACCESS_DENIED;
        } else if (access == ACCESS_WRITABLE) {
            if (result < ACCESS_WRITABLE) result = ACCESS_WRITABLE;
        } else if (access == ACCESS_AT_RESTART) {
            result = nt ? ACCESS_AT_RESTART : ACCESS_DENIED;
        }
    } while (result != ACCESS_DENIED && FindNextFileA(search, &found));
    FindClose(search);
    return result;
}

// The creation probe on an existing folder: can a file be made in it?
int ProbeFolder(const char* folder)
{
    char* probe = MakeTempName(folder, "tmp");
    if (!probe) return ACCESS_DENIED;
    DeleteFileA(probe);
    FreeIfNotNull(probe);
    return ACCESS_FREE;
}

// What one DeletePath call removes or leaves for the restart.
struct DeleteRun {
    int restartAllowed;
    int realRun;
    unsigned deletedBytes;
    unsigned pendingBytes;
};

int DeleteFileStep(DeleteRun& run, const char* path, int restartAllowed, int access)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return 1;
    FindClose(search);
    unsigned size = found.nFileSizeLow;

    if (run.realRun) {
        DWORD attributes = GetFileAttributesA(path);
        if (attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_READONLY))
            SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY);
        if (DeleteFileA(path)) {
            run.deletedBytes += size;
            return 1;
        }
    } else if (access != ACCESS_AT_RESTART) {
        run.deletedBytes += size;
        return 1;
    }

    // Pending only when the deletion really is scheduled: a restart file that stays locked,
    // or a name the platform cannot give at the restart, leaves the file where it is.
    if (!restartAllowed || !ScheduleReplace(nullptr, path, nullptr, nullptr, run.realRun)) return 0;
    run.pendingBytes += size;
    return 1;
}

int DeleteFolderStep(DeleteRun& run, const char* folder)
{
    char pattern[MAX_PATH];
    if (!JoinPath(pattern, folder, "*.*")) return 0;
    // Within a tree only NT's delayed deletion is used: on Windows 95/98 the folder would
    // have to outlive its files until the restart.
    int restartAllowed = run.restartAllowed && GetPlatformId() == PLATFORM_NT;
    int ok = 1;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (IsDotEntry(found.cFileName)) continue;
            char entry[MAX_PATH];
            if (!JoinPath(entry, folder, found.cFileName))
                ok = 0;
            else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                ok = DeleteFolderStep(run, entry);
            else
                ok = DeleteFileStep(run, entry, restartAllowed, TestPathAccess(entry, 0));
        } while (ok && FindNextFileA(search, &found));
        FindClose(search);
    }
    if (!ok) return 0;
    // A folder that still holds files left for the restart cannot go now: that is a failure.
    return run.realRun ? RemoveDirectoryA(folder) != 0 : 1;
}

}  // namespace

int TestPathAccess(const char* path, int createProbe)
{
    if (!path) return ACCESS_DENIED;
    unsigned type = GetPathDriveType(path);
    if (type == DRIVE_TYPE_UNKNOWN || type == DRIVE_TYPE_NO_ROOT || type == DRIVE_TYPE_CDROM) return ACCESS_DENIED;
    size_t length = TextLength(path);
    if (length >= MAX_PATH) return ACCESS_DENIED;

    char work[MAX_PATH];
    CopyBytes(work, path, length + 1);
    char* rootEnd = FindRootEnd(work);
    if (!rootEnd) return ACCESS_DENIED;

    // Each prefix after the root, up to the whole path; doubled and trailing separators make
    // no component of their own.
    for (char* cursor = rootEnd; *cursor;) {
        while (*cursor == '\\') ++cursor;
        if (!*cursor) break;
        char* end = cursor;
        while (*end && *end != '\\') end = NextChar(end);
        char saved = *end;
        *end = 0;
        DWORD attributes = GetFileAttributesA(work);
        if (attributes == kNoAttributes) {
            if (createProbe) {
                if (!CreateDirectoryA(work, nullptr)) return ACCESS_DENIED;
                RemoveDirectoryA(work);
            }
            return ACCESS_FREE;
        }
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) && (saved || createProbe)) {
            // A file stands where a folder would have to be: it would be replaced, which a
            // restart cannot do for a folder.
            int access = TestPathAccess(work, 0);
            return access == ACCESS_AT_RESTART ? ACCESS_DENIED : access;
        }
        *end = saved;
        cursor = end;
    }

    if (createProbe) return ProbeFolder(work);
    DWORD attributes = GetFileAttributesA(work);
    if (attributes == kNoAttributes) return ACCESS_FREE;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return TestFolderAccess(work);
    return TestFileAccess(work);
}

int TestFolderChain(const char* folder, int* access)
{
    // The folder as the start of its entries' paths: "C:" stands for the root "C:\".
    char work[MAX_PATH];
    size_t length = folder ? TextLength(folder) : 0;
    *access = ACCESS_DENIED;
    if (!folder || length + 1 >= MAX_PATH) return 0;
    CopyBytes(work, folder, length);
    work[length] = '\\';
    work[length + 1] = 0;
    unsigned type = GetPathDriveType(work);
    if (type == DRIVE_TYPE_UNKNOWN || type == DRIVE_TYPE_NO_ROOT || type == DRIVE_TYPE_CDROM) return 0;
    char* rootEnd = FindRootEnd(work);
    if (!rootEnd) return 0;

    // Every prefix is followed by an entry's name, so none is the whole path: as in
    // TestPathAccess, a missing one frees the path, a file decides by its own access.
    for (char* cursor = rootEnd; *cursor;) {
        while (*cursor == '\\') ++cursor;
        if (!*cursor) break;
        char* end = cursor;
        while (*end && *end != '\\') end = NextChar(end);
        char saved = *end;
        *end = 0;
        DWORD attributes = GetFileAttributesA(work);
        if (attributes == kNoAttributes) {
            *access = ACCESS_FREE;
            return 0;
        }
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            int file = TestPathAccess(work, 0);
            *access = file == ACCESS_AT_RESTART ? ACCESS_DENIED : file;
            return 0;
        }
        *end = saved;
        cursor = end;
    }
    *access = ACCESS_FREE;
    return 1;
}

int TestEntryAccess(const char* path, unsigned long attributes)
{
    if (attributes == kNoAttributes) return ACCESS_FREE;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return TestFolderAccess(path);
    return TestFileAccess(path);
}

int DeletePath(const char* path, int restartAllowed, unsigned* deletedBytes, unsigned* pendingBytes, int realRun)
{
    if (deletedBytes) *deletedBytes = 0;
    if (pendingBytes) *pendingBytes = 0;
    int access = TestPathAccess(path, 0);
    if (access == ACCESS_DENIED) return 0;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == kNoAttributes) return 1;

    DeleteRun run = { restartAllowed, realRun, 0, 0 };
    int result = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? DeleteFolderStep(run, path)
                                                         : DeleteFileStep(run, path, restartAllowed, access);
    if (deletedBytes) *deletedBytes = run.deletedBytes;
    if (pendingBytes) *pendingBytes = run.pendingBytes;
    return result;
}
