// Taking paths apart: roots, folders, trailing separators, entry names, disk space.
#include <doctest/doctest.h>
#include <windows.h>
#include <string.h>
#include <string>

#include "paths.h"
#include "test_util.h"

namespace {

// Offset of a result inside the path, -1 for null.
int Offset(const char* path, const char* result)
{
    // The difference of the two pointers is a byte offset, which a table can hold. Null becomes
    // -1, a value no position inside the path can have.
    return result ? (int)(result - path) : -1;
}

}  // namespace

TEST_CASE("FindRootEnd recognises letter and network roots")
{
    // The end is the offset just after the root's last backslash. For "\\\\server\\share\\" that
    // is 2 + 6 + 1 + 5 + 1 = 15, and whatever follows does not move it. Without the backslash
    // after the share name there is no root at all.
    struct Case { const char* path; int end; };
    const Case cases[] = {
        { "C:\\", 3 },
        { "c:\\Games\\x.exe", 3 },
        { "z:\\", 3 },
        { "C:", -1 },                       // colon but no backslash
        { "C:Games", -1 },                  // letter, colon and name
        { "1:\\x", -1 },                    // not a letter
        { ":\\", -1 },
        { "Games\\x", -1 },
        { "\\Games\\x", -1 },
        { "", -1 },
        { "\\\\server\\share\\", 15 },
        { "\\\\server\\share\\dir\\f.txt", 15 },
        { "\\\\server\\share", -1 },        // ends with the share name
        { "\\\\server", -1 },
        { "\\\\", -1 },
    };
    for (const Case& c : cases) {
        CAPTURE(c.path);
        CHECK(Offset(c.path, FindRootEnd(c.path)) == c.end);
    }
    CHECK(FindRootEnd(nullptr) == nullptr);
}

TEST_CASE("IsDriveRoot is true only for a bare root")
{
    // A root counts only when the path ends with it: "C:\\" stops at offset 3, where its root
    // ends, while "C:\\x" goes on for one more byte.
    struct Case { const char* path; int root; };
    const Case cases[] = {
        { "C:\\", 1 }, { "\\\\srv\\share\\", 1 }, { "C:\\x", 0 }, { "C:", 0 },
        { "\\\\srv\\share", 0 }, { "\\\\srv\\share\\x", 0 }, { "", 0 }, { "x", 0 },
    };
    for (const Case& c : cases) {
        CAPTURE(c.path);
        // The comparison is with exactly 1 or 0, so another nonzero value for true would fail.
        CHECK(IsDriveRoot(c.path) == c.root);
    }
    CHECK(IsDriveRoot(nullptr) == 0);
}

TEST_CASE("FindTrailingSeparators finds the run of backslashes that ends the path")
{
    // The result is a position in every case, never null: with no trailing backslash it is the
    // NUL, so writing a NUL there is harmless. A root gets no special treatment, and "C:\\" gives
    // 2, its own backslash.
    struct Case { const char* path; int at; };
    const Case cases[] = {
        { "C:\\Games\\\\", 8 },             // two trailing backslashes: the first
        { "C:\\Games\\", 8 },
        { "C:\\Games", 8 },                 // none: the NUL
        { "C:\\", 2 },
        { "", 0 },
        { "\\\\\\", 0 },                    // backslashes only: the first byte
        { "a\\\\b", 4 },                    // inner runs do not count
    };
    for (const Case& c : cases) {
        CAPTURE(c.path);
        CHECK(Offset(c.path, FindTrailingSeparators(c.path)) == c.at);
    }
}

TEST_CASE("FindFolderEnd cuts a path to its folder, keeping a root's backslash")
{
    // The offset is the length of the folder part. In "C:\\Games\\setup.exe" it is 8, which leaves
    // "C:\\Games" without its backslash. In "C:\\setup.exe" it is 3, because "C:" without the
    // backslash would mean the current folder of that drive.
    struct Case { const char* path; int at; };
    const Case cases[] = {
        { "C:\\setup.exe", 3 },             // file directly in the root
        { "C:\\Games\\setup.exe", 8 },      // backslash before the file name
        { "C:\\Games\\Data\\x.dat", 13 },
        { "setup.exe", 0 },                 // bare name: empty folder
        { "\\\\srv\\share\\x.dat", 12 },    // file in a network root
        { "\\\\srv\\share\\dir\\x.dat", 15 },
        { "C:\\", 3 },
        { "Games\\x", 5 },
    };
    for (const Case& c : cases) {
        CAPTURE(c.path);
        CHECK(Offset(c.path, FindFolderEnd(c.path, 0)) == c.at);
    }
    CHECK(FindFolderEnd(nullptr, 0) == nullptr);
    CHECK(FindFolderEnd(nullptr, 1) == nullptr);
}

TEST_CASE("FindFolderEnd with the folder test keeps a path that names a folder")
{
    std::string dir = testutil::FreshDir("folderend");
    std::string file = dir + "\\file.txt";
    testutil::WriteFile(file, "x");

    // With the folder test on, an existing folder is kept whole and the result is its NUL. With it
    // off, the same text loses its last component.
    CHECK(Offset(dir.c_str(), FindFolderEnd(dir.c_str(), 1)) == (int)dir.size());
    CHECK(Offset(dir.c_str(), FindFolderEnd(dir.c_str(), 0)) == (int)dir.rfind('\\'));
    // A file, or something missing, is cut at its last backslash as usual.
    CHECK(Offset(file.c_str(), FindFolderEnd(file.c_str(), 1)) == (int)dir.size());
    // The expected dir.size() is the offset of the backslash that joins the folder and the name.
    std::string missing = dir + "\\missing";
    CHECK(Offset(missing.c_str(), FindFolderEnd(missing.c_str(), 1)) == (int)dir.size());
}

TEST_CASE("IsRealEntryName rejects only the dot entries")
{
    // Only the last component is judged, and it must be exactly one or two dots: ".." in the
    // middle of a path does no harm, and "..." or "..x" are ordinary names.
    struct Case { const char* path; int real; };
    const Case cases[] = {
        { ".", 0 }, { "..", 0 }, { "C:\\Games\\.", 0 }, { "C:\\Games\\..", 0 },
        { "C:\\Games", 1 }, { "...", 1 }, { ".hidden", 1 }, { "C:\\Games\\..x", 1 },
        { "C:\\..\\Games", 1 }, { "file.txt", 1 },
    };
    for (const Case& c : cases) {
        CAPTURE(c.path);
        CHECK(IsRealEntryName(c.path) == c.real);
    }
}

TEST_CASE("GetSpaceOnDisk rounds up to clusters and adds 400 bytes")
{
    // With 4096-byte clusters a size of 4097 takes two, so 8192 + 400 = 8592, and an empty file is
    // still charged one cluster. A cluster size of 0 skips both the rounding and the 400 bytes. In
    // the last case rounding up gives 0x100000000, one more than 32 bits can hold.
    struct Case { unsigned size, cluster, space; };
    const Case cases[] = {
        { 1, 4096, 4096 + 400 },
        { 4096, 4096, 4096 + 400 },
        { 0, 4096, 4096 + 400 },
        { 4097, 4096, 8192 + 400 },
        { 8192, 4096, 8192 + 400 },
        { 100, 0, 100 },                    // no cluster size: unchanged
        { 0, 0, 0 },
        { 1, 1, 401 },
        { 0xFFFFFF00u, 32768, 0xFFFFFFFFu }, // near 4 GB: saturates instead of wrapping
    };
    for (const Case& c : cases) {
        CAPTURE(c.size);
        CAPTURE(c.cluster);
        CHECK(GetSpaceOnDisk(c.size, c.cluster) == c.space);
    }
}

TEST_CASE("FileExists and GetFileSizeBySearch ask the file system")
{
    std::string dir = testutil::FreshDir("exists");
    std::string file = dir + "\\data.bin";
    testutil::WriteFile(file, std::string(12345, 'x'));

    CHECK(FileExists(file.c_str()) == 1);
    // A folder counts as existing too, not only a file.
    CHECK(FileExists(dir.c_str()) == 1);
    CHECK(FileExists((dir + "\\missing").c_str()) == 0);
    CHECK(FileExists("") == 0);
    CHECK(FileExists(nullptr) == 0);

    CHECK(GetFileSizeBySearch(file.c_str()) == 12345);
    // The size comes from a directory search, so a pattern works as well; data.bin is the only
    // .bin file written here.
    CHECK(GetFileSizeBySearch((dir + "\\*.bin").c_str()) == 12345);
    CHECK(GetFileSizeBySearch((dir + "\\missing").c_str()) == 0);
    CHECK(GetFileSizeBySearch(nullptr) == 0);
}

TEST_CASE("GetPlatformId reports the emulated platform")
{
    // The expected value depends on the platform of the run, so the helper supplies it.
    CHECK(GetPlatformId() == testutil::ExpectedPlatform());
}
