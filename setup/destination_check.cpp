#include "destination_check.h"

#include <windows.h>
#include <atomic>

#include "paths.h"
#include "runtime/format.h"
#include "runtime/memory.h"
#include "runtime/text.h"
#include "setup_strings.h"

namespace {

const size_t kNameLimit = 255;

// The names the system keeps for devices: a file or folder by such a name (with any
// extension) opens the device instead.
const char* const kDeviceNames[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "CONIN$", "CONOUT$",
                                    "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
                                    "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

bool IsDeviceName(const char* name, size_t length)
{
    size_t base = 0;
    while (base < length && name[base] != '.') ++base;
    // A blank before the dot is dropped by the system as well ("NUL .txt").
    while (base > 0 && name[base - 1] == ' ') --base;
    for (const char* device : kDeviceNames)
        if (TextLength(device) == base && CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, name, (int)base, device,
                                                     (int)base) == CSTR_EQUAL)
            return true;
    return false;
}

// One component of the path (length bytes at name): a name the file system stores as written.
bool IsGoodName(const char* name, size_t length)
{
    if (length == 0 || length > kNameLimit) return false;
    if ((length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.')) return false;
    for (const char* p = name; p < name + length; p = NextChar(p)) {
        if (NextChar(p) - p > 1) continue;   // a double-byte character
        unsigned char c = (unsigned char)*p;
        if (c < 0x20 || FindChar("<>:\"/|?*", c)) return false;
    }
    // The system drops a dot or a blank at the end: the folder made would be another one.
    if (name[length - 1] == '.' || name[length - 1] == ' ') return false;
    return !IsDeviceName(name, length);
}

// "folder\*.*" (a drive root's separator not doubled); false when it does not fit.
bool SearchPattern(const char* folder, char* pattern)
{
    const char* format = *FindTrailingSeparators(folder) ? "%s*.*" : "%s\\*.*";
    return FormatText(pattern, MAX_PATH, format, folder) < MAX_PATH;
}

bool IsFolder(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void LongestBelow(const char* folder, size_t below, unsigned* longest)
{
    char pattern[MAX_PATH];
    if (!SearchPattern(folder, pattern)) return;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!IsRealEntryName(found.cFileName)) continue;
        size_t length = below + (below ? 1 : 0) + TextLength(found.cFileName);
        if (length > *longest) *longest = (unsigned)length;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            char inner[MAX_PATH];
            if (FormatText(inner, sizeof inner, "%s\\%s", folder, found.cFileName) < (int)sizeof inner)
                LongestBelow(inner, length, longest);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

bool TreeHoldsFile(const char* folder)
{
    char pattern[MAX_PATH];
    if (!SearchPattern(folder, pattern)) return true;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool holds = false;
    do {
        if (!IsRealEntryName(found.cFileName)) continue;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            holds = true;
        } else {
            char inner[MAX_PATH];
            holds = FormatText(inner, sizeof inner, "%s\\%s", folder, found.cFileName) >= (int)sizeof inner ||
                    TreeHoldsFile(inner);
        }
    } while (!holds && FindNextFileA(search, &found));
    FindClose(search);
    return holds;
}

}  // namespace

int CanonicalDestination(const char* typed, char* out)
{
    out[0] = 0;
    if (!typed) return 0;
    const char* rootEnd = FindRootEnd(typed);
    if (!rootEnd) return 0;
    size_t rootLength = (size_t)(rootEnd - typed);
    // A network root's server and share are names too.
    if (typed[0] == '\\') {
        const char* server = typed + 2;
        const char* share = server;
        while (*share != '\\') share = NextChar(share);
        if (!IsGoodName(server, (size_t)(share - server)) || !IsGoodName(share + 1, (size_t)(rootEnd - share - 2)))
            return 0;
    }
    char path[MAX_PATH];
    if (rootLength >= sizeof path) return 0;
    CopyBytes(path, typed, rootLength);
    size_t used = rootLength;
    const char* p = rootEnd;
    while (*p) {
        if (*p == '\\') {
            ++p;
            continue;
        }
        const char* start = p;
        while (*p && *p != '\\') p = NextChar(p);
        size_t length = (size_t)(p - start);
        if (!IsGoodName(start, length)) return 0;
        bool first = used == rootLength;
        if (used + (first ? 0 : 1) + length >= sizeof path) return 0;
        if (!first) path[used++] = '\\';
        CopyBytes(path + used, start, length);
        used += length;
    }
    path[used] = 0;
    CopyText(out, path);
    return 1;
}

int DestinationUsable(const char* canonical, unsigned longestBelow)
{
    if (!canonical || !canonical[0]) return 0;
    size_t length = TextLength(canonical);
    size_t separator = IsDriveRoot(canonical) ? 0 : 1;
    if (length + separator + longestBelow >= MAX_PATH) return 0;

    // Every folder of the chain: an existing one must be a folder; the missing ones are made
    // (outermost first) to learn that their names can be, and removed again.
    char made[MAX_PATH / 2][MAX_PATH];
    int count = 0;
    int usable = 1;
    char prefix[MAX_PATH];
    const char* rootEnd = FindRootEnd(canonical);
    for (const char* p = rootEnd; usable; p = NextChar(p)) {
        if (*p != '\\' && *p != 0) continue;
        size_t end = (size_t)(p - canonical);
        if (end > (size_t)(rootEnd - canonical)) {
            CopyBytes(prefix, canonical, end);
            prefix[end] = 0;
            DWORD attributes = GetFileAttributesA(prefix);
            if (attributes == INVALID_FILE_ATTRIBUTES) {
                if (count < MAX_PATH / 2 && CreateDirectoryA(prefix, nullptr)) CopyText(made[count++], prefix);
                else usable = 0;
            } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                usable = 0;   // a file on the way
            }
        }
        if (*p == 0) break;
    }
    while (count > 0) RemoveDirectoryA(made[--count]);
    return usable;
}

unsigned LongestInstalledPath()
{
    // A thread that asks while another one is walking the tree walks it too, and both find
    // the same; the first to finish keeps the answer for every later call.
    static std::atomic<int> taken{0};
    static std::atomic<unsigned> kept{0};
    if (taken.load(std::memory_order_acquire)) return kept.load(std::memory_order_relaxed);
    unsigned longest = 0;
    LongestBelow("data", 0, &longest);
    // The uninstall folder's own files: the log is named after the game.
    size_t log = TextLength("uninstall\\") + (szAppName ? TextLength(szAppName) : 0) + TextLength(".log");
    size_t launcher = TextLength("uninstall\\Uninstall.exe");
    if (log > longest) longest = (unsigned)log;
    if (launcher > longest) longest = (unsigned)launcher;
    kept.store(longest, std::memory_order_relaxed);
    taken.store(1, std::memory_order_release);
    return longest;
}

int HoldsOthersFiles(const char* folder)
{
    if (!folder || !IsFolder(folder)) return 0;
    char log[MAX_PATH];
    const char* separator = IsDriveRoot(folder) ? "" : "\\";
    if (FormatText(log, sizeof log, "%s%suninstall\\%s.log", folder, separator, szAppName ? szAppName : "") <
            (int)sizeof log &&
        FileExists(log))
        return 0;   // an earlier installation of this game: a reinstallation replaces its own files
    return TreeHoldsFile(folder) ? 1 : 0;
}
