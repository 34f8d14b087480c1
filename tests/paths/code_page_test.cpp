// The backslash rule on both kinds of code page. 0x95 0x5C is one character in code page 932
// (its trail byte equals a backslash) but two in code page 1252 (a bullet and a backslash).
// The same table runs in both programs' runs and each run checks its own column.
#include <doctest/doctest.h>
#include <windows.h>
#include <string.h>
#include <string>

#include "paths.h"
#include "test_util.h"

namespace {

enum Scan { LAST_SEPARATOR, FOLDER_END, TRAILING, ROOT_END, NEXT_CHAR };

struct ScanCase {
    Scan scan;
    const char* path;
    int singleByte;   // expected offset (-1 for null) under code page 1252
    int doubleByte;   // under code page 932
};

const ScanCase kScans[] = {
    { LAST_SEPARATOR, "C:\\dir\\\x95\\", 8, 6 },
    { LAST_SEPARATOR, "\x95\\", 1, -1 },
    { FOLDER_END, "C:\\dir\\\x95\\", 8, 6 },
    { FOLDER_END, "C:\\dir\\\x95\\name", 8, 6 },
    { FOLDER_END, "C:\\\x95\\.txt", 4, 3 },
    { FOLDER_END, "\x95\\name", 1, 0 },
    { TRAILING, "C:\\\x95\\", 4, 5 },
    { TRAILING, "C:\\\x95\\\\", 4, 5 },
    { ROOT_END, "\\\\srv\x95\\share\\x", 13, -1 },
    { ROOT_END, "\\\\srv\x95\\share\\x\\y", 13, 15 },
    { NEXT_CHAR, "\x95\\x", 1, 2 },
    { NEXT_CHAR, "\x95", 1, 1 },            // a stray lead byte stops at the NUL
    { NEXT_CHAR, "", 0, 0 },
    { NEXT_CHAR, "ab", 1, 1 },
    // A lead byte takes only a real trail byte along (0x40 and above): never a line end, a
    // quote or an exclamation mark.
    { NEXT_CHAR, "\x95\r\n", 1, 1 },
    { NEXT_CHAR, "\x95\n", 1, 1 },
    { NEXT_CHAR, "\x81!\"", 1, 1 },
    { NEXT_CHAR, "\x81\"", 1, 1 },
    { NEXT_CHAR, "\x81\x40", 1, 2 },
};

int RunScan(Scan scan, const char* path)
{
    const char* r = nullptr;
    switch (scan) {
    case LAST_SEPARATOR: r = FindLastSeparator(path); break;
    case FOLDER_END: r = FindFolderEnd(path, 0); break;
    case TRAILING: r = FindTrailingSeparators(path); break;
    case ROOT_END: r = FindRootEnd(path); break;
    case NEXT_CHAR: r = NextChar(path); break;
    }
    return r ? (int)(r - path) : -1;
}

void CheckScans(bool doubleByte)
{
    for (const ScanCase& c : kScans) {
        CAPTURE(c.scan);
        CAPTURE(c.path);
        CHECK(RunScan(c.scan, c.path) == (doubleByte ? c.doubleByte : c.singleByte));
    }
}

std::string Lowered(std::string text)
{
    // A sentinel after the NUL shows that nothing beyond the text is touched.
    std::string buffer = text + '\0' + "Q";
    LowerCaseText(&buffer[0]);
    CHECK(buffer.substr(text.size()) == std::string("\0Q", 2));
    return buffer.substr(0, text.size());
}

}  // namespace

TEST_SUITE("single-byte code page")
{
    TEST_CASE("a byte 0x95 before a backslash does not hide it")
    {
        REQUIRE(GetACP() == 1252);
        REQUIRE(!IsDBCSLeadByte(0x95));
        CheckScans(false);
        CHECK(IsRealEntryName("\x95\\.") == 0);
    }

    TEST_CASE("LowerCaseText lowers ASCII letters after any byte")
    {
        CHECK(Lowered("C:\\Games\\SETUP.EXE") == "c:\\games\\setup.exe");
        CHECK(Lowered("\x95\\ABC\x83\x41Z") == "\x95\\abc\x83\x61z");
        CHECK(Lowered("\xC0\xC9x") == "\xC0\xC9x");   // only ASCII letters change
        CHECK(Lowered("AB\x95") == "ab\x95");
    }
}

TEST_SUITE("double-byte code page")
{
    TEST_CASE("a trail byte equal to a backslash is not a separator")
    {
        REQUIRE(GetACP() == 932);
        REQUIRE(IsDBCSLeadByte(0x95));
        CheckScans(true);
        CHECK(IsRealEntryName("\x95\\.") == 1);
        CHECK(IsRealEntryName("C:\\\x95\\\\..") == 0);
    }

    TEST_CASE("LowerCaseText keeps double-byte characters whole")
    {
        // 0x83 0x41 is a katakana whose trail byte is "A": lowering it alone would make
        // another character (0x83 0x61).
        CHECK(Lowered("\x95\\ABC\x83\x41Z") == "\x95\\abc\x83\x41z");
        // A full-width capital A takes the system's mapping to full-width small a.
        CHECK(Lowered("\x82\x60") == "\x82\x81");
        CHECK(Lowered("AB\x95") == "ab\x95");
        // Greek and Cyrillic capitals take their small letters too.
        CHECK(Lowered("\x83\x9F\x84\x40") == "\x83\xBF\x84\x70");
    }

    TEST_CASE("LowerCaseText never turns a double-byte pair into a character the text did not hold")
    {
        REQUIRE(GetACP() == 932);
        // The system maps a pair that stands for no character (0x85 0x41 is unassigned) to its
        // default character 0x81 0x45: the path would become another path.
        CHECK(Lowered("c:\\a\\\x85\x41") == "c:\\a\\\x85\x41");
        CHECK(Lowered("\x85\x41\x86\x9F") == "\x85\x41\x86\x9F");
        // A lead byte before a line end, a quote or "!" pairs with nothing: those bytes stay.
        CHECK(Lowered("X\x81\rY") == "x\x81\ry");
        CHECK(Lowered("X\x81\nY") == "x\x81\ny");
        CHECK(Lowered("x::\x81!\"AB\"") == "x::\x81!\"ab\"");
        CHECK(Lowered("\x81") == "\x81");
    }

    TEST_CASE("GetLongPath converts a path through a folder whose trail byte is a backslash")
    {
        std::string dir = testutil::FreshDir("cp932");
        std::string folder = dir + "\\\x95\\";
        REQUIRE(CreateDirectoryA(folder.c_str(), nullptr));
        testutil::WriteFile(folder + "\\file.txt", "x");
        REQUIRE(FileExists((folder + "\\file.txt").c_str()));

        char path[MAX_PATH] = "c:\\GITEST\\CP932\\\x95\\\\FILE.TXT";
        CHECK(GetLongPath(path, nullptr) == path);
        CHECK(std::string(path) == "c:\\gitest\\cp932\\\x95\\\\file.txt");
    }
}
