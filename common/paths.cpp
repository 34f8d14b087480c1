// Path services. Every scan steps with NextChar, so the trail byte of a double-byte
// character is never taken for a backslash. Heap blocks handed out anywhere in the common
// services come from AllocateBlock and are released with FreeBlock (FreeIfNotNull).
#include "paths.h"
#include "path_facts.h"

#include <windows.h>
#include "runtime/memory.h"
#include "runtime/text.h"

// ---- multi-byte stepping ----

// The trail bytes of the system's double-byte code pages all lie from 0x40 up (0x7F and 0xFF
// never are one). A lead byte before any other byte (a NUL, a line end, a quote, a colon) is a
// stray byte of its own: taking that byte along would hide it from every scanner.
static int IsTrailByte(char c)
{
    BYTE b = (BYTE)c;
    return b >= 0x40 && b != 0x7F && b != 0xFF;
}

const char* NextChar(const char* p)
{
    if (!p || !*p) return p;
    if (IsDBCSLeadByte((BYTE)*p) && IsTrailByte(p[1])) return p + 2;
    return p + 1;
}

char* NextChar(char* p)
{
    return const_cast<char*>(NextChar(static_cast<const char*>(p)));
}

char* FindLastSeparator(const char* text)
{
    if (!text) return nullptr;
    const char* last = nullptr;
    for (const char* p = text; *p; p = NextChar(p))
        if (*p == '\\') last = p;
    return const_cast<char*>(last);
}

// The first backslash at or after p, or null.
static const char* FindSeparator(const char* p)
{
    for (; *p; p = NextChar(p))
        if (*p == '\\') return p;
    return nullptr;
}

// A lead and a trail byte that stand for a character of the code page: they convert to one
// UTF-16 unit and back to the same two bytes. A pair the code page leaves unassigned comes
// back as the default character instead.
static int IsCharacterPair(const char* pair)
{
    WCHAR wide[2];
    if (MultiByteToWideChar(CP_ACP, 0, pair, 2, wide, 2) != 1) return 0;
    char back[4];
    BOOL usedDefault = FALSE;
    int length = WideCharToMultiByte(CP_ACP, 0, wide, 1, back, sizeof back, nullptr, &usedDefault);
    return length == 2 && !usedDefault && back[0] == pair[0] && back[1] == pair[1];
}

// Lowers the double-byte character at p through the system. The system turns a pair that is
// no character into its default character, so a pair is changed only when it is a character
// and its lowered form is one too: the text never gains a character it did not hold, and its
// length never changes.
static void LowerCasePair(char* p)
{
    char pair[3] = { p[0], p[1], 0 };
    if (!IsCharacterPair(pair)) return;
    CharLowerBuffA(pair, 2);
    if (!IsDBCSLeadByte((BYTE)pair[0]) || !IsTrailByte(pair[1]) || !IsCharacterPair(pair)) return;
    p[0] = pair[0];
    p[1] = pair[1];
}

void LowerCaseText(char* text)
{
    if (!text) return;
    for (char* p = text; *p; p = NextChar(p)) {
        BYTE c = (BYTE)*p;
        if (c >= 'A' && c <= 'Z') *p = (char)(c - 'A' + 'a');
        else if (IsDBCSLeadByte(c) && IsTrailByte(p[1])) LowerCasePair(p);
    }
}

// ---- simple services ----

int FileExists(const char* path)
{
    return path && GetFileAttributesA(path) != 0xFFFFFFFF;
}

void FreeIfNotNull(void* block)
{
    if (block) FreeBlock(block);
}

int IsRealEntryName(const char* path)
{
    if (!path) return 0;
    const char* last = FindLastSeparator(path);
    const char* name = last ? last + 1 : path;
    return CompareText(name, ".") != 0 && CompareText(name, "..") != 0;
}

char* FindRootEnd(const char* path)
{
    if (!path) return nullptr;
    BYTE c = (BYTE)path[0];
    if (((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && path[1] == ':' && path[2] == '\\')
        return const_cast<char*>(path + 3);
    if (path[0] == '\\' && path[1] == '\\') {
        const char* afterServer = FindSeparator(path + 2);
        if (!afterServer) return nullptr;
        const char* afterShare = FindSeparator(afterServer + 1);
        if (!afterShare) return nullptr;
        return const_cast<char*>(afterShare + 1);
    }
    return nullptr;
}

int IsDriveRoot(const char* path)
{
    const char* end = FindRootEnd(path);
    return end && *end == 0;
}

// Copies the root of the path into a MAX_PATH buffer; 0 when there is no root or it does
// not fit.
static int CopyRoot(const char* path, char* root)
{
    const char* end = FindRootEnd(path);
    if (!end) return 0;
    size_t length = (size_t)(end - path);
    if (length >= MAX_PATH) return 0;
    CopyBytes(root, path, length);
    root[length] = 0;
    return 1;
}

// A drive that answered is asked only once per operation; one that did not may answer later.
unsigned GetPathDriveType(const char* path)
{
    char root[MAX_PATH];
    if (!path || !*path || !CopyRoot(path, root)) return DRIVE_TYPE_NO_ROOT;
    PathFacts* facts = CurrentPathFacts();
    unsigned type;
    if (RecallDriveType(facts, root, &type)) return type;
    type = GetDriveTypeA(root);
    if (type != DRIVE_TYPE_UNKNOWN && type != DRIVE_TYPE_NO_ROOT) RememberDriveType(facts, root, type);
    return type;
}

char* FindTrailingSeparators(const char* path)
{
    if (!path) return nullptr;
    const char* run = nullptr;
    const char* p = path;
    for (; *p; p = NextChar(p)) {
        if (*p == '\\') {
            if (!run) run = p;
        } else {
            run = nullptr;
        }
    }
    return const_cast<char*>(run ? run : p);
}

char* FindFolderEnd(const char* path, int folderTest)
{
    if (!path) return nullptr;
    if (folderTest) {
        DWORD attributes = GetFileAttributesA(path);
        if (attributes != 0xFFFFFFFF && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return const_cast<char*>(path + TextLength(path));
    }
    char* last = FindLastSeparator(path);
    if (!last) return const_cast<char*>(path);
    // The root keeps its backslash: "C:\name" gives "C:\".
    char* rootEnd = FindRootEnd(path);
    if (rootEnd && last + 1 == rootEnd) return rootEnd;
    return last;
}

int GetPlatformId()
{
    OSVERSIONINFOA info;
    FillBytes(&info, 0, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info)) return 0;
    return (int)info.dwPlatformId;
}

unsigned GetFileSizeBySearch(const char* path)
{
    if (!path) return 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    FindClose(search);
    return found.nFileSizeLow;
}

unsigned GetClusterSize(const char* path)
{
    char root[MAX_PATH];
    if (!path || !CopyRoot(path, root)) return 1;
    PathFacts* facts = CurrentPathFacts();
    unsigned cluster;
    if (RecallClusterSize(facts, root, &cluster)) return cluster;
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters))
        return 1;
    cluster = (unsigned)(sectorsPerCluster * bytesPerSector);
    if (!cluster) return 1;
    RememberClusterSize(facts, root, cluster);
    return cluster;
}

unsigned GetSpaceOnDisk(unsigned size, unsigned clusterSize)
{
    if (clusterSize == 0) return size;
    unsigned long long clusters = size / clusterSize + (size % clusterSize ? 1 : 0);
    if (clusters == 0) clusters = 1;
    unsigned long long space = clusters * clusterSize + 400;
    // Sizes are summed into byte counts; saturate rather than wrap for files near 4 GB.
    return space > 0xFFFFFFFFull ? 0xFFFFFFFFu : (unsigned)space;
}

// ---- long names ----

namespace {

// A growable NUL-terminated text for GetLongPath.
struct WorkText {
    char* text;
    size_t length;
    size_t capacity;
    int failed;
};

int Reserve(WorkText& work, size_t length)
{
    if (work.failed) return 0;
    if (length + 1 <= work.capacity) return 1;
    size_t capacity = work.capacity ? work.capacity : MAX_PATH;
    while (capacity < length + 1) capacity *= 2;
    char* grown = (char*)ResizeBlock(work.text, capacity);
    if (!grown) {
        work.failed = 1;
        return 0;
    }
    work.text = grown;
    work.capacity = capacity;
    return 1;
}

// Appends bytes; on failure only the length needed keeps growing.
void Append(WorkText& work, const char* bytes, size_t count)
{
    if (Reserve(work, work.length + count)) {
        CopyBytes(work.text + work.length, bytes, count);
        work.text[work.length + count] = 0;
    }
    work.length += count;
}

void Truncate(WorkText& work, size_t length)
{
    work.length = length;
    if (!work.failed) work.text[length] = 0;
}

}  // namespace

// A "*" or "?" anywhere in the path: the directory search would take it as a pattern and
// report whatever it matches.
static int HasWildcard(const char* path)
{
    for (const char* p = path; *p; p = NextChar(p))
        if (*p == '*' || *p == '?') return 1;
    return 0;
}

char* GetLongPath(char* path, unsigned* size)
{
    if (!path) return nullptr;
    // A path with a wildcard names no one file: it stays as written, so it never turns into
    // the name of some file that the pattern happens to match.
    if (HasWildcard(path)) return path;
    const char* first = FindSeparator(path);
    if (!first) return path;

    WorkText work = { nullptr, 0, 0, 0 };
    const char* component = first + 1;
    // Within an operation, the long form of a folder of the path may be known: then only the
    // components after the deepest known one are looked up. Every folder found on the way is
    // remembered, as long as no "." or ".." came before it.
    PathFacts* facts = CurrentPathFacts();
    int remember = facts != nullptr;
    const char* known = nullptr;
    size_t knownLength = 0;
    if (facts) {
        // The folders of the path end at its backslashes after the first: the deepest first.
        const char* ends[MAX_PATH / 2];
        int count = 0;
        for (const char* p = FindSeparator(first + 1); p && count < MAX_PATH / 2; p = FindSeparator(p + 1))
            ends[count++] = p;
        while (count > 0 && !known) {
            const char* end = ends[--count];
            known = RecallLongFolder(facts, path, (size_t)(end - path), &knownLength);
            if (known) component = end + 1;
        }
    }
    Append(work, known ? known : path, known ? knownLength : (size_t)(first - path));

    for (;;) {
        const char* next = FindSeparator(component);
        size_t count = next ? (size_t)(next - component) : TextLength(component);
        size_t start = work.length;   // offset of the component's backslash
        Append(work, "\\", 1);
        Append(work, component, count);
        if (work.failed) break;

        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(work.text, &found);
        if (search == INVALID_HANDLE_VALUE) {
            FreeBlock(work.text);
            return path;
        }
        FindClose(search);

        if (count == 1 && component[0] == '.') {
            Truncate(work, start);
            remember = 0;
        } else if (count == 2 && component[0] == '.' && component[1] == '.') {
            // The component before ".." goes too, when there is one; a prefix without
            // a backslash ("C:") stays.
            Truncate(work, start);
            const char* previous = FindLastSeparator(work.text);
            if (previous) Truncate(work, (size_t)(previous - work.text));
            remember = 0;
        } else {
            Truncate(work, start + 1);
            Append(work, found.cFileName, TextLength(found.cFileName));
            if (work.failed) break;
        }
        size_t written = next ? (size_t)(next - path) : TextLength(path);
        if (remember && (next || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)))
            RememberLongFolder(facts, path, written, work.text, work.length);
        if (!next) break;
        component = next + 1;
    }

    if (work.failed) {
        // The work text could not grow: report the capacity it would have needed.
        FreeBlock(work.text);
        if (!size) return path;
        *size = (unsigned)(work.length + 1);
        return nullptr;
    }
    unsigned capacity = size ? *size : MAX_PATH;
    if (work.length < capacity) {
        CopyBytes(path, work.text, work.length + 1);
        FreeBlock(work.text);
        return path;
    }
    FreeBlock(work.text);
    if (!size) return path;
    *size = (unsigned)(work.length + 1);
    return nullptr;
}

// A component that is its own long name but for the letter case of its ASCII letters: printable
// ASCII without "~" (which every generated short alias holds) and without the characters a name
// cannot hold, not "." or "..", and not ending in a dot or a blank (which the file system drops).
static int IsPlainComponent(const char* component, size_t count)
{
    if (count == 0) return 0;
    if (component[0] == '.' && (count == 1 || (count == 2 && component[1] == '.'))) return 0;
    if (component[count - 1] == '.' || component[count - 1] == ' ') return 0;
    for (size_t i = 0; i < count; ++i) {
        unsigned char c = (unsigned char)component[i];
        if (c < 0x20 || c >= 0x7F || FindChar("~*?\"<>|/:\\", c)) return 0;
    }
    return 1;
}

char* GetLongPathForComparison(char* path, unsigned* size)
{
    if (!path) return nullptr;
    const char* first = FindSeparator(path);
    if (!first) return path;
    for (const char* component = first + 1;;) {
        const char* next = FindSeparator(component);
        size_t count = next ? (size_t)(next - component) : TextLength(component);
        if (!IsPlainComponent(component, count)) return GetLongPath(path, size);
        if (!next) break;
        component = next + 1;
    }
    // GetLongPath would give the same text (or the path unchanged, when a component is
    // missing); only a capacity below the path's own length depends on which.
    if (size && TextLength(path) >= *size) return GetLongPath(path, size);
    return path;
}

// ---- write test of one file ----

static int IsWritableDriveType(unsigned type)
{
    return type != DRIVE_TYPE_UNKNOWN && type != DRIVE_TYPE_NO_ROOT && type != DRIVE_TYPE_CDROM;
}

// The write test once the drive can be written: the open for writing of an existing file.
static int TestAttributedFile(const char* path, unsigned type, DWORD attributes)
{
    if (attributes == 0xFFFFFFFF || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return WRITABLE_YES;

    int cleared = 0;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        cleared = SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY) != 0;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    int opened = file != INVALID_HANDLE_VALUE;
    if (opened) CloseHandle(file);
    if (cleared) SetFileAttributesA(path, attributes);

    if (opened) return WRITABLE_YES;
    return type == DRIVE_TYPE_REMOTE ? WRITABLE_NO : WRITABLE_AT_RESTART;
}

int TestFileWritable(const char* path)
{
    unsigned type = GetPathDriveType(path);
    if (!IsWritableDriveType(type)) return WRITABLE_NO;
    return TestAttributedFile(path, type, GetFileAttributesA(path));
}

int TestFileWritableWithAttributes(const char* path, unsigned long attributes)
{
    unsigned type = GetPathDriveType(path);
    if (!IsWritableDriveType(type)) return WRITABLE_NO;
    return TestAttributedFile(path, type, (DWORD)attributes);
}
