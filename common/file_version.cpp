// Which of two files is newer, by version resource and by last-write time. A missing file
// has the version text "0" and the time zero, so any existing file beats a missing one.
#include "file_version.h"

#include <windows.h>

#include "paths.h"
#include "runtime/format.h"
#include "runtime/memory.h"
#include "runtime/text.h"

static char* CopyText(const char* text)
{
    size_t bytes = TextLength(text) + 1;
    char* copy = (char*)AllocateBlock(bytes);
    if (copy) CopyBytes(copy, text, bytes);
    return copy;
}

// The first occurrence of an ASCII character, stepping over double-byte characters.
static const char* FindChar(const char* text, char wanted)
{
    for (const char* p = text; *p; p = NextChar(p))
        if (*p == wanted) return p;
    return nullptr;
}

char* GetVersionText(const char* path)
{
    if (!FileExists(path)) return CopyText("0");
    DWORD ignored = 0;
    DWORD infoSize = GetFileVersionInfoSizeA(path, &ignored);
    if (infoSize == 0) return nullptr;
    void* info = AllocateBlock(infoSize);
    if (!info) return nullptr;
    void* fixed = nullptr;
    UINT fixedSize = 0;
    if (!GetFileVersionInfoA(path, 0, infoSize, info) ||
        !VerQueryValueA(info, "\\", &fixed, &fixedSize) || !fixed ||
        fixedSize < sizeof(VS_FIXEDFILEINFO)) {
        FreeBlock(info);
        return nullptr;
    }
    const VS_FIXEDFILEINFO* version = (const VS_FIXEDFILEINFO*)fixed;
    char text[100];
    FormatText(text, sizeof text, "%d.%d.%d.%d",
             (int)HIWORD(version->dwFileVersionMS), (int)LOWORD(version->dwFileVersionMS),
             (int)HIWORD(version->dwFileVersionLS), (int)LOWORD(version->dwFileVersionLS));
    FreeBlock(info);
    return CopyText(text);
}

// The decimal number at the start of a version piece; a run-out text counts 0.
static long PieceNumber(const char* piece)
{
    return piece ? ReadDecimal(piece) : 0;
}

static const char* NextPiece(const char* piece)
{
    if (!piece) return nullptr;
    const char* dot = FindChar(piece, '.');
    return dot ? dot + 1 : nullptr;
}

int CompareVersionTexts(const char* first, const char* second)
{
    if (!first && !second) return -2;
    int firstSet = first && *first;
    int secondSet = second && *second;
    if (firstSet && secondSet) {
        const char* a = first;
        const char* b = second;
        while (a || b) {
            long x = PieceNumber(a);
            long y = PieceNumber(b);
            if (x < y) return -1;
            if (x > y) return 1;
            a = NextPiece(a);
            b = NextPiece(b);
        }
        return 0;
    }
    if (firstSet) return CompareText(first, "0") == 0 ? -1 : 0;
    if (second && CompareText(second, "0") == 0) return 1;
    return 0;
}

int CompareFileVersions(const char* first, const char* second)
{
    char* a = GetVersionText(first);
    char* b = GetVersionText(second);
    int result = CompareVersionTexts(a, b);
    FreeIfNotNull(a);
    FreeIfNotNull(b);
    return result;
}

namespace {

// The last-write time of one side of a comparison: a file that is not opened has time
// zero; an opened file whose time cannot be read has no time.
struct SideTime {
    FILETIME time;
    int known;
};

SideTime ReadSideTime(const char* path)
{
    SideTime side = { { 0, 0 }, 1 };
    // Only full paths are opened: a relative one counts as missing.
    if (!path || !FindChar(path, ':')) return side;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return side;
    if (!GetFileTime(file, nullptr, nullptr, &side.time)) side.known = 0;
    CloseHandle(file);
    return side;
}

int IsZero(const FILETIME& time)
{
    return time.dwLowDateTime == 0 && time.dwHighDateTime == 0;
}

}  // namespace

int CompareFileTimes(const char* first, const char* second)
{
    SideTime a = ReadSideTime(first);
    SideTime b = ReadSideTime(second);
    if (!a.known) return b.known && IsZero(b.time) ? 1 : 0;
    if (!b.known) return IsZero(a.time) ? -1 : 0;
    return (int)CompareFileTime(&a.time, &b.time);
}
