// Path services: roots, folders, separators, long names, drive types and the write test
// of a single file. Paths are NUL-terminated ANSI strings of at most MAX_PATH bytes; every
// scan for a backslash steps over a lead byte together with its trail byte.
#pragma once

// Drive types as the system reports them (GetDriveType).
enum {
    DRIVE_TYPE_UNKNOWN = 0,
    DRIVE_TYPE_NO_ROOT = 1,
    DRIVE_TYPE_REMOVABLE = 2,
    DRIVE_TYPE_FIXED = 3,
    DRIVE_TYPE_REMOTE = 4,
    DRIVE_TYPE_CDROM = 5,
    DRIVE_TYPE_RAMDISK = 6
};

// Platform identifiers of GetPlatformId.
enum { PLATFORM_WIN9X = 1, PLATFORM_NT = 2 };

// Results of TestFileWritable (the same numbers as TestPathAccess's ACCESS_ values).
enum { WRITABLE_NO = 0, WRITABLE_YES = 1, WRITABLE_AT_RESTART = 3 };

int FileExists(const char* path);
void FreeIfNotNull(void* block);
int IsRealEntryName(const char* path);
char* FindRootEnd(const char* path);
int IsDriveRoot(const char* path);
unsigned GetPathDriveType(const char* path);
char* FindTrailingSeparators(const char* path);
char* FindFolderEnd(const char* path, int folderTest);
int GetPlatformId();
unsigned GetFileSizeBySearch(const char* path);
unsigned GetClusterSize(const char* path);
unsigned GetSpaceOnDisk(unsigned size, unsigned clusterSize);
char* GetLongPath(char* path, unsigned* size);
// GetLongPath for a path that is compared and kept with its ASCII letters in lower case (the
// install log's records, the uninstall engine's paths). A path whose every component after the
// first backslash is plainly a long name of its own stays as written, without a directory
// search: its long form differs from it in the case of ASCII letters at most, and it is the
// path itself when a component is missing. A plain component is printable ASCII without "~"
// and without \ / : * ? " < > |, is not "." or "..", and does not end in a dot or a blank.
// This takes no plain name for the short alias of another long name, which holds wherever
// generated aliases carry a "~" (numeric tails, as Windows 95, 98 and NT make them by default,
// and Wine's aliases); it does not on Windows 95/98 with numeric tails switched off
// (NameNumericTail 0: "PROGRAMF" for "Program Files"), nor for aliases set by hand.
char* GetLongPathForComparison(char* path, unsigned* size);
int TestFileWritable(const char* path);
// TestFileWritable of a path whose attributes the caller has just read (0xFFFFFFFF: nothing).
int TestFileWritableWithAttributes(const char* path, unsigned long attributes);

// Multi-byte helpers shared by every scanner of paths and log texts.
// The next character after p: a lead byte takes its trail byte along when the next byte can be
// one (0x40 and above); before a NUL, a line end or any other byte it stands alone.
const char* NextChar(const char* p);
char* NextChar(char* p);
// The last backslash of the text, or null.
char* FindLastSeparator(const char* text);
// Lower-cases a text in place: ASCII A-Z and, for a double-byte character, the system's
// mapping of the whole character (a pair that stands for no character stays as it is).
void LowerCaseText(char* text);
