// Temporary names, and replacement or deletion of files in use at the next restart:
// Windows NT keeps the operation itself (delayed move), Windows 95 and 98 read the
// [Rename] section of "wininit.ini" at start-up. A replacement is always one operation (the
// new file moved onto the old one), so the old file is never deleted without the new one
// taking its place.
#include "restart.h"

#include "paths.h"
#include "short_names.h"

#include <windows.h>
#include "runtime/format.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace {

// How many consecutive numbers MakeTempName tries when names are taken. Names come from a
// tick count that advances only every 10 to 55 ms, so several calls within one tick must
// each get a file of their own.
const int kNameAttempts = 1000;
const int kRestartFileRetries = 500;

// Copies at most MAX_PATH - 1 bytes; 0 when the text does not fit.
int CopyPath(char* buffer, const char* text, size_t length)
{
    if (length >= MAX_PATH) return 0;
    CopyBytes(buffer, text, length);
    buffer[length] = 0;
    return 1;
}

// The folder part of a temporary name: the folder without trailing backslashes, then one
// backslash unless it is empty.
int TempFolderPrefix(const char* folder, char* prefix)
{
    if (folder) {
        if (!CopyPath(prefix, folder, TextLength(folder))) return 0;
    } else {
        DWORD length = GetTempPathA(MAX_PATH, prefix);
        if (length == 0 || length >= MAX_PATH) return 0;
    }
    *FindTrailingSeparators(prefix) = 0;
    if (*prefix) {
        size_t length = TextLength(prefix);
        if (length + 1 >= MAX_PATH) return 0;
        prefix[length] = '\\';
        prefix[length + 1] = 0;
    }
    return 1;
}

// ".tmp" for none; an extension without a leading dot gets one; "" stays empty.
int DottedExtension(const char* extension, char* dotted)
{
    if (!extension) extension = ".tmp";
    size_t length = TextLength(extension);
    if (length + 2 >= MAX_PATH) return 0;
    if (*extension && *extension != '.') {
        dotted[0] = '.';
        CopyBytes(dotted + 1, extension, length + 1);
    } else {
        CopyBytes(dotted, extension, length + 1);
    }
    return 1;
}

// The tick count with its 16-bit halves swapped, so the fast-moving low bits lead the name.
DWORD TempNumber()
{
    DWORD tick = GetTickCount();
    return (tick << 16) | (tick >> 16);
}

char* HeapCopy(const char* text)
{
    size_t length = TextLength(text);
    char* copy = (char*)AllocateBlock(length + 1);
    if (copy) CopyBytes(copy, text, length + 1);
    return copy;
}

int StartsWithIgnoringAsciiCase(const char* text, const char* prefix, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        char a = text[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = (char)(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = (char)(b - 'A' + 'a');
        if (a != b) return 0;
        if (!a) return 1;
    }
    return 1;
}

// A temporary name for the new version of a target: in the temporary folder when that is
// on the target's drive (so that the restart only renames), otherwise beside the target.
char* MakeTempNameFor(const char* target)
{
    char tempFolder[MAX_PATH];
    DWORD length = GetTempPathA(MAX_PATH, tempFolder);
    if (length >= MAX_PATH) length = 0;
    tempFolder[length] = 0;
    const char* rootEnd = FindRootEnd(tempFolder);
    size_t rootLength = rootEnd ? (size_t)(rootEnd - tempFolder) : 0;
    if (StartsWithIgnoringAsciiCase(target, tempFolder, rootLength)) return MakeTempName(nullptr, nullptr);

    char folder[MAX_PATH];
    if (!CopyPath(folder, target, (size_t)(FindFolderEnd(target, 0) - target))) return nullptr;
    return MakeTempName(folder, "tmp");
}

int ShortPath(const char* path, char* shortPath)
{
    DWORD length = GetShortPathNameA(path, shortPath, MAX_PATH);
    return length != 0 && length < MAX_PATH;
}

int RestartFilePath(char* path)
{
    char windowsFolder[MAX_PATH];
    UINT length = GetWindowsDirectoryA(windowsFolder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 0;
    *FindTrailingSeparators(windowsFolder) = 0;
    int written = FormatText(path, MAX_PATH, "%s\\wininit.ini", windowsFolder);
    return written > 0 && written < MAX_PATH;
}

// Opens the restart file without sharing, creating it when missing. Another writer holds it
// only briefly, so a failed open is retried every 2 ms up to 500 times.
HANDLE OpenRestartFile(const char* path)
{
    for (int attempt = 0; attempt <= kRestartFileRetries; ++attempt) {
        if (attempt) Sleep(2);
        HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
    }
    return INVALID_HANDLE_VALUE;
}

int ScheduleOnNt(const char* temp, const char* target)
{
    if (temp) return MoveFileExA(temp, target, MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != 0;
    return MoveFileExA(target, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

// ---- the [Rename] section of wininit.ini ----

int IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

int IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Whether the line [line, end) is a section header: blanks, "[", the name, "]", read as the
// system reads profile files (blanks inside the brackets and letter case do not count).
// A null name matches any section.
int IsSectionHeader(const char* line, const char* end, const char* name)
{
    const char* p = line;
    while (p < end && IsBlank(*p)) ++p;
    if (p == end || *p != '[') return 0;
    if (!name) return 1;
    ++p;
    while (p < end && IsBlank(*p)) ++p;
    for (; *name; ++name, ++p) {
        if (p == end) return 0;
        char c = *p;
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        if (c != *name) return 0;
    }
    while (p < end && IsBlank(*p)) ++p;
    return p < end && *p == ']';
}

int IsBlankLine(const char* line, const char* end)
{
    for (; line < end; ++line)
        if (!IsBlank(*line)) return 0;
    return 1;
}

// Where an entry goes into the restart file's text: at the end of the last line of its first
// [Rename] section, so that the blank lines and the sections after it stay where they are.
// *found is 0 when the text has no such section (the entry then goes at the end, under a
// header of its own).
size_t RenameInsertion(const char* text, size_t length, int* found)
{
    const char* end = text + length;
    const char* insertAt = nullptr;
    for (const char* line = text; line < end;) {
        const char* lineEnd = line;
        while (lineEnd < end && !IsLineBreak(*lineEnd)) ++lineEnd;
        if (insertAt) {
            if (IsSectionHeader(line, lineEnd, nullptr)) break;
            if (!IsBlankLine(line, lineEnd)) insertAt = lineEnd;
        } else if (IsSectionHeader(line, lineEnd, "rename")) {
            insertAt = lineEnd;
        }
        line = lineEnd;
        while (line < end && IsLineBreak(*line)) ++line;
    }
    *found = insertAt != nullptr;
    return insertAt ? (size_t)(insertAt - text) : length;
}

// The whole restart file, read from its start; null when it cannot be read.
char* ReadRestartFile(HANDLE file, DWORD* length)
{
    *length = GetFileSize(file, nullptr);
    if (*length == 0xFFFFFFFF) return nullptr;
    char* text = (char*)AllocateBlock((size_t)*length + 1);
    if (!text) return nullptr;
    DWORD got = 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    while (got < *length) {
        DWORD read = 0;
        if (!ReadFile(file, text + got, *length - got, &read, nullptr) || read == 0) break;
        got += read;
    }
    if (got != *length) {
        FreeBlock(text);
        return nullptr;
    }
    return text;
}

// Writes the entry into the restart file's [Rename] section, which is made at the end of the
// file when it has none. Everything else in the file keeps its bytes: the entry is written at
// its place and the rest of the file after it again.
int InsertRestartEntry(HANDLE file, const char* entry, size_t entryLength)
{
    DWORD length = 0;
    char* text = ReadRestartFile(file, &length);
    if (!text) return 0;
    int found = 0;
    size_t at = RenameInsertion(text, length, &found);

    const char* header = "";
    if (!found) header = length == 0 || IsLineBreak(text[length - 1]) ? "[Rename]" : "\r\n[Rename]";
    size_t headerLength = TextLength(header);
    size_t tailLength = length - at;
    size_t total = headerLength + entryLength + tailLength;
    char* bytes = (char*)AllocateBlock(total ? total : 1);
    int ok = 0;
    if (bytes) {
        CopyBytes(bytes, header, headerLength);
        CopyBytes(bytes + headerLength, entry, entryLength);
        CopyBytes(bytes + headerLength + entryLength, text + at, tailLength);
        DWORD written = 0;
        ok = SetFilePointer(file, (LONG)at, nullptr, FILE_BEGIN) == (DWORD)at &&
             WriteFile(file, bytes, (DWORD)total, &written, nullptr) && written == (DWORD)total;
        FreeBlock(bytes);
    }
    FreeBlock(text);
    return ok;
}

// Adds one entry to the [Rename] section of wininit.ini. The entry's text is sized for two
// paths of MAX_PATH bytes each, so deep folders never overflow it.
int ScheduleInRestartFile(const char* temp, const char* target)
{
    DWORD attributes = GetFileAttributesA(target);
    if (attributes == 0xFFFFFFFF || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;

    char targetShort[MAX_PATH], tempShort[MAX_PATH], restartFile[MAX_PATH];
    if (!ShortPath(target, targetShort)) return 0;
    if (temp && !ShortPath(temp, tempShort)) return 0;
    if (!RestartFilePath(restartFile)) return 0;

    char entry[sizeof "\r\n=" + 2 * MAX_PATH];
    int length = temp ? FormatText(entry, sizeof entry, "\r\n%s=%s", targetShort, tempShort)
                      : FormatText(entry, sizeof entry, "\r\nNUL=%s", targetShort);
    if (length <= 0 || (size_t)length >= sizeof entry) return 0;

    HANDLE file = OpenRestartFile(restartFile);
    if (file == INVALID_HANDLE_VALUE) return 0;
    int ok = InsertRestartEntry(file, entry, (size_t)length);
    CloseHandle(file);
    return ok;
}


// ---- taking back a scheduled replacement ----

// Whether the path's last component is a temporary name of ScheduleReplace: eight hexadecimal
// digits and ".tmp", in any letter case.
int IsTemporaryCopyName(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == ':') name = p + 1;
    if (TextLength(name) != 12 || CompareTextNoCase(name + 8, ".tmp") != 0) return 0;
    for (int i = 0; i < 8; ++i) {
        char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return 0;
    }
    return 1;
}

// Whether two paths name the same file: the same text but for the case of ASCII letters, or
// the same short path (one side may be written short, as wininit.ini writes it).
int SameFile(const char* a, const char* b)
{
    if (CompareTextNoCase(a, b) == 0) return 1;
    char shortA[MAX_PATH], shortB[MAX_PATH];
    return ShortPath(a, shortA) && ShortPath(b, shortB) && CompareTextNoCase(shortA, shortB) == 0;
}

// The copy no move will take any more: deleted now, or at the restart when it is held open.
void DropTemporaryCopy(const char* temp)
{
    if (DeleteFileA(temp) || !FileExists(temp)) return;
    if (GetPlatformId() == PLATFORM_NT) MoveFileExA(temp, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    else ScheduleInRestartFile(nullptr, temp);
}

const char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char kPendingValue[] = "PendingFileRenameOperations";

const char* WithoutNtPrefix(const char* path)
{
    return CompareTextStart(path, "\\??\\", 4) == 0 ? path + 4 : path;
}

// The pending moves of Windows NT as they are kept: pairs of strings, the path and its new name
// ("!" in front when it replaces what is there, empty for a deletion). Null when there are none.
char* ReadPendingMoves(HKEY key, DWORD* size)
{
    DWORD type = 0;
    *size = 0;
    if (RegQueryValueExA(key, kPendingValue, nullptr, &type, nullptr, size) != ERROR_SUCCESS || !*size) return nullptr;
    char* value = (char*)AllocateBlock((size_t)*size + 2);
    if (value && RegQueryValueExA(key, kPendingValue, nullptr, &type, (BYTE*)value, size) != ERROR_SUCCESS) {
        FreeBlock(value);
        value = nullptr;
    }
    if (value) value[*size] = value[*size + 1] = 0;
    return value;
}

// Whether the pending move puts a temporary copy of this system in place of the target.
int IsReplacementOf(const char* from, const char* to, const char* target)
{
    if (*to == '!') ++to;
    return *from && *to && IsTemporaryCopyName(WithoutNtPrefix(from)) && SameFile(WithoutNtPrefix(to), target);
}

int CancelOnNt(const char* target)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return 0;
    DWORD size = 0;
    char* value = ReadPendingMoves(key, &size);
    char* kept = value ? (char*)AllocateBlock((size_t)size + 2) : nullptr;
    int cancelled = 0;
    if (kept) {
        // The pairs that stay keep their bytes and their order; the taken copies are listed
        // after them in the same buffer, to be deleted once the list is written.
        size_t used = 0;
        const char* end = value + size;
        for (const char* p = value; p < end;) {
            const char* from = p;
            p += TextLength(p) + 1;
            const char* to = p < end ? p : "";
            if (p < end) p += TextLength(p) + 1;
            if (!*from && !*to && p >= end) break;   // the list's closing empty string
            size_t pairLength = (size_t)(p - from);
            if (IsReplacementOf(from, to, target)) {
                ++cancelled;
                continue;
            }
            CopyBytes(kept + used, from, pairLength);
            used += pairLength;
        }
        kept[used] = 0;
        if (cancelled) {
            LONG written = used ? RegSetValueExA(key, kPendingValue, 0, REG_MULTI_SZ, (const BYTE*)kept, (DWORD)used + 1)
                                : RegDeleteValueA(key, kPendingValue);
            if (written != ERROR_SUCCESS) cancelled = 0;
        }
        // The copies are deleted only once no move names them any more.
        for (const char* p = value; cancelled && p < end;) {
            const char* from = p;
            p += TextLength(p) + 1;
            const char* to = p < end ? p : "";
            if (p < end) p += TextLength(p) + 1;
            if (IsReplacementOf(from, to, target)) DropTemporaryCopy(WithoutNtPrefix(from));
        }
        FreeBlock(kept);
    }
    FreeIfNotNull(value);
    RegCloseKey(key);
    return cancelled;
}

// The restart file's line [line, end) as "name=value", without the blanks around either side.
int SplitRestartEntry(const char* line, const char* end, char* name, char* value)
{
    const char* equals = line;
    while (equals < end && *equals != '=') ++equals;
    if (equals == end) return 0;
    const char* parts[2][2] = { { line, equals }, { equals + 1, end } };
    char* out[2] = { name, value };
    for (int i = 0; i < 2; ++i) {
        const char* from = parts[i][0];
        const char* to = parts[i][1];
        while (from < to && IsBlank(*from)) ++from;
        while (to > from && IsBlank(to[-1])) --to;
        if (!CopyPath(out[i], from, (size_t)(to - from))) return 0;
    }
    return 1;
}

// Whether the text is a [Rename] header and nothing else, as this service begins a restart
// file it makes.
int IsBareRenameSection(const char* text, size_t length)
{
    const char* end = text + length;
    const char* line = text;
    while (line < end && (IsLineBreak(*line) || IsBlank(*line))) ++line;
    const char* lineEnd = line;
    while (lineEnd < end && !IsLineBreak(*lineEnd)) ++lineEnd;
    if (!IsSectionHeader(line, lineEnd, "rename")) return 0;
    for (const char* p = lineEnd; p < end; ++p)
        if (!IsLineBreak(*p) && !IsBlank(*p)) return 0;
    return 1;
}

// Takes the replacement entries of the target out of the text of the restart file, each with
// the line break before it (the one this service wrote with it), and writes the names of
// their temporary copies, NUL-ended, to copies. Returns the new length of the text.
size_t TakeOutReplacements(char* text, size_t length, const char* target, char* copies, int* cancelled)
{
    size_t out = 0, copiesUsed = 0;
    int inRename = 0;
    for (size_t at = 0; at < length;) {
        size_t lineEnd = at;
        while (lineEnd < length && !IsLineBreak(text[lineEnd])) ++lineEnd;
        size_t next = lineEnd;
        while (next < length && IsLineBreak(text[next])) ++next;
        char name[MAX_PATH], value[MAX_PATH];
        int isEntry = 0;
        if (IsSectionHeader(text + at, text + lineEnd, nullptr)) {
            inRename = IsSectionHeader(text + at, text + lineEnd, "rename");
        } else if (inRename && SplitRestartEntry(text + at, text + lineEnd, name, value)) {
            isEntry = CompareTextNoCase(name, "NUL") != 0 && IsTemporaryCopyName(value) && NamesSameFile(name, target);
        }
        if (isEntry) {
            // The line break before the entry goes with it; the first line takes the one after.
            size_t breakLength = out >= 2 && text[out - 2] == '\r' && text[out - 1] == '\n' ? 2
                                 : out >= 1 && IsLineBreak(text[out - 1]) ? 1 : 0;
            if (breakLength) out -= breakLength;
            else lineEnd = next;
            size_t valueLength = TextLength(value);
            CopyBytes(copies + copiesUsed, value, valueLength + 1);
            copiesUsed += valueLength + 1;
            ++*cancelled;
            // The bytes after the entry from its end: its own line break stays for what follows.
            MoveBytes(text + out, text + lineEnd, next - lineEnd);
            out += next - lineEnd;
        } else {
            MoveBytes(text + out, text + at, next - at);
            out += next - at;
        }
        at = next;
    }
    copies[copiesUsed] = 0;
    return out;
}

// The restart file when there is one already, opened as the scheduling opens it; the path in
// restartFile (MAX_PATH).
HANDLE OpenExistingRestartFile(char* restartFile)
{
    if (!RestartFilePath(restartFile) || !FileExists(restartFile)) return INVALID_HANDLE_VALUE;
    return OpenRestartFile(restartFile);
}

int CancelInRestartFile(const char* target)
{
    char restartFile[MAX_PATH];
    HANDLE file = OpenExistingRestartFile(restartFile);
    if (file == INVALID_HANDLE_VALUE) return 0;
    DWORD length = 0;
    char* text = ReadRestartFile(file, &length);
    // Each entry taken out is at least a line of its own, so the names fit the text's size.
    char* copies = text ? (char*)AllocateBlock((size_t)length + MAX_PATH) : nullptr;
    int cancelled = 0, removeFile = 0;
    if (copies) {
        size_t newLength = TakeOutReplacements(text, length, target, copies, &cancelled);
        if (cancelled) {
            DWORD written = 0;
            removeFile = IsBareRenameSection(text, newLength);
            int ok = SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 &&
                     WriteFile(file, text, (DWORD)newLength, &written, nullptr) && written == (DWORD)newLength &&
                     SetEndOfFile(file);
            if (!ok) cancelled = 0;
        }
    }
    CloseHandle(file);
    // A restart file left with nothing but the header this service gives a new one had no
    // other use.
    if (cancelled && removeFile) DeleteFileA(restartFile);
    for (const char* p = copies; cancelled && *p; p += TextLength(p) + 1) DropTemporaryCopy(p);
    FreeIfNotNull(copies);
    FreeIfNotNull(text);
    return cancelled;
}

int AnyOnNt()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 0;
    DWORD size = 0;
    char* value = ReadPendingMoves(key, &size);
    RegCloseKey(key);
    int any = 0;
    const char* end = value + size;
    for (const char* p = value; value && !any && p < end;) {
        const char* from = p;
        p += TextLength(p) + 1;
        const char* to = p < end ? p : "";
        if (p < end) p += TextLength(p) + 1;
        any = *from && *to && IsTemporaryCopyName(WithoutNtPrefix(from));
    }
    FreeIfNotNull(value);
    return any;
}

int AnyInRestartFile()
{
    char restartFile[MAX_PATH];
    HANDLE file = OpenExistingRestartFile(restartFile);
    if (file == INVALID_HANDLE_VALUE) return 0;
    DWORD length = 0;
    char* text = ReadRestartFile(file, &length);
    CloseHandle(file);
    int any = 0, inRename = 0;
    for (size_t at = 0; text && !any && at < length;) {
        size_t lineEnd = at;
        while (lineEnd < length && !IsLineBreak(text[lineEnd])) ++lineEnd;
        char name[MAX_PATH], value[MAX_PATH];
        if (IsSectionHeader(text + at, text + lineEnd, nullptr))
            inRename = IsSectionHeader(text + at, text + lineEnd, "rename");
        else if (inRename && SplitRestartEntry(text + at, text + lineEnd, name, value))
            any = CompareTextNoCase(name, "NUL") != 0 && IsTemporaryCopyName(value);
        at = lineEnd;
        while (at < length && IsLineBreak(text[at])) ++at;
    }
    FreeIfNotNull(text);
    return any;
}

}  // namespace

char* MakeTempName(const char* folder, const char* extension)
{
    char prefix[MAX_PATH], dotted[MAX_PATH];
    if (!TempFolderPrefix(folder, prefix) || !DottedExtension(extension, dotted)) return nullptr;

    DWORD number = TempNumber();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt, ++number) {
        char name[MAX_PATH];
        int length = FormatText(name, sizeof name, "%s%08x%s", prefix, (unsigned)number, dotted);
        if (length <= 0 || length >= MAX_PATH) return nullptr;
        HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return HeapCopy(name);
        }
        // A taken name moves on to the next number; any other failure ends the attempt.
        if (!FileExists(name)) return nullptr;
    }
    return nullptr;
}

int ScheduleReplace(const char* source, const char* target, CopyCallback callback, void* context, int realRun)
{
    if (!target) return 0;
    char* temp = nullptr;
    if (source) {
        temp = MakeTempNameFor(target);
        if (!temp) return 0;
        if (!realRun) DeleteFileA(temp);
        int copied = CopyFileThreaded(source, temp, callback, context, realRun);
        // An incomplete copy must never replace the target at the restart.
        if (realRun && !copied) DeleteFileA(temp);
        if (!realRun || !copied) {
            FreeBlock(temp);
            return !realRun;
        }
    }
    if (!realRun) return 1;

    int scheduled = GetPlatformId() == PLATFORM_NT ? ScheduleOnNt(temp, target) : ScheduleInRestartFile(temp, target);
    // A copy that nothing will move would stay on disk for good.
    if (!scheduled && temp) DeleteFileA(temp);
    FreeIfNotNull(temp);
    return scheduled;
}

int CancelScheduledReplace(const char* target)
{
    if (!target || !*target) return 0;
    return GetPlatformId() == PLATFORM_NT ? CancelOnNt(target) : CancelInRestartFile(target);
}

int AnyScheduledReplace()
{
    return GetPlatformId() == PLATFORM_NT ? AnyOnNt() : AnyInRestartFile();
}
