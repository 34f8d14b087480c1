// The string table reader: line kinds, value boundaries, lookups, errors, scrambling and the
// debug display, each on a small crafted file.
#include <doctest/doctest.h>
#include <windows.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "message_boxes.h"
#include "scramble_table.h"
#include "string_file.h"
#include "test_util.h"
#include "runtime/memory.h"

namespace {

// The static is initialised on the first call only, so FreshDir runs once and all tests of this
// file share one folder.
std::string FixturePath(const std::string& name)
{
    static std::string dir = testutil::FreshDir("string_file");
    return dir + "\\" + name;
}

// ScrambleBytes works in place; taking the text by value keeps the caller's plain copy intact for
// later comparison.
std::string Scrambled(std::string bytes)
{
    ScrambleBytes(reinterpret_cast<unsigned char*>(&bytes[0]), (unsigned)bytes.size(), g_scrambleTable);
    return bytes;
}

// Writes a plain table file and returns its path.
std::string PlainFile(const std::string& text)
{
    // The same file name serves every call, so each call replaces the text of the one before.
    // Tests that hold two CStringFile objects depend on the constructor having read its file
    // completely.
    std::string path = FixturePath("plain.txt");
    testutil::WriteFile(path, text);
    return path;
}

// The value a lookup returns, or "<missing>".
std::string Lookup(CStringFile& file, const char* name)
{
    char* value = nullptr;
    if (!file.MapString(name, &value)) return "<missing>";
    std::string copy = value;
    FreeBlock(value);
    return copy;
}

// Maps the null that stands for "no error" to a printable text, since a std::string must not be
// built from null.
std::string ErrorOf(CStringFile& file)
{
    return file.GetError() ? file.GetError() : "<none>";
}

struct Entry {
    const char* name;
    std::string value;
};

struct ParseCase {
    const char* title;
    std::string text;
    std::vector<Entry> entries;   // value "<missing>": no entry has that name
};

}  // namespace

// The rule behind the expected values: a line break directly before a name or comment line is a
// separator and is dropped, while one at the end of the file belongs to the last value. That is
// why szB in the first case is "b\r\n" but szA ends in "line2" without a break.
TEST_CASE("values run over text lines up to the next name or comment line")
{
    // The name starts at the first letter after the hash signs and stops at the first character
    // that is no letter, digit or underscore, so "##szB(x)" gives szB. With "##--" the search for
    // a letter runs on into the next line and finds "hello"; the expected value there is also just
    // "hello", not the whole line.
    const ParseCase cases[] = {
        {"CRLF kept between value lines, removed before the next name line",
         "##szA\r\nline1\r\nline2\r\n##szB\r\nb\r\n",
         {{"szA", "line1\r\nline2"}, {"szB", "b\r\n"}}},
        {"the last value keeps the file's final line end",
         "##szA\r\na\r\n##szB\r\nlast\r\n", {{"szB", "last\r\n"}}},
        {"the last value without a final line end is the rest of the line",
         "##szA\r\na\r\n##szB\r\nlast", {{"szA", "a"}, {"szB", "last"}}},
        {"LF-only files keep LF between lines",
         "##szA\nl1\nl2\n##szB\nz\n", {{"szA", "l1\nl2"}, {"szB", "z\n"}}},
        {"a blank line after the name line starts the value with its line end",
         "##szA\r\n\r\ntext\r\n##szB\r\nb", {{"szA", "\r\ntext"}}},
        {"name lines in a row share the value that follows the last of them",
         "##szA\r\n##szB\r\nshared\r\n##szC\r\nc", {{"szA", "shared"}, {"szB", "shared"}, {"szC", "c"}}},
        {"a comment between the name line and the text is skipped",
         "##szA\r\n//remark\r\nvalue\r\n##szB\r\nb", {{"szA", "value"}}},
        {"a comment after the first text line ends the value; what follows belongs to nobody",
         "##szA\r\nvalue\r\n//end\r\norphan\r\n##szB\r\nb", {{"szA", "value"}, {"orphan", "<missing>"}}},
        {"text lines before the first name line belong to nobody",
         "preface\r\n##szA\r\na", {{"szA", "a"}, {"preface", "<missing>"}}},
        {"blanks after the hash signs and a remark after the name",
         "##   szA remark here\r\nv\r\n##szB(x)\r\nw", {{"szA", "v"}, {"szB", "w"}, {"szA remark", "<missing>"}}},
        {"names hold letters, digits and underscores",
         "##szBMP_x2Percent-rest\r\n50", {{"szBMP_x2Percent", "50"}}},
        {"a name line without letters takes its name from the text further on",
         "##--\r\nhello world\r\n", {{"hello", "hello"}}},
        {"with two entries of one name the first wins",
         "##szA\r\nfirst\r\n##szA\r\nsecond", {{"szA", "first"}}},
        {"lookups are case-sensitive",
         "##szAppName\r\nGame", {{"szAppName", "Game"}, {"szappname", "<missing>"}, {"SZAPPNAME", "<missing>"}}},
        {"a name line at the very end of a file with a final line end gets an empty value",
         "##szA\r\na\r\n##szB\r\n", {{"szA", "a"}, {"szB", ""}}},
        {"a hash or slash later in a line is plain text",
         "##szA\r\nx ## y // z\r\n#one\r\n/two", {{"szA", "x ## y // z\r\n#one\r\n/two"}}},
    };
    for (const ParseCase& c : cases) {
        CAPTURE(c.title);
        CStringFile file(PlainFile(c.text).c_str(), 0, nullptr);
        // Has to come before the lookups: an expected "<missing>" sets the error text and would
        // look like a parse failure.
        REQUIRE(ErrorOf(file) == "<none>");
        for (const Entry& e : c.entries) {
            CAPTURE(e.name);
            CHECK(Lookup(file, e.name) == e.value);
        }
    }
}

// The constructor returns no result, so GetError is the only way to learn that it failed. Each
// text must match in full, including the entry name where one is given.
TEST_CASE("construction errors name their cause")
{
    struct ErrorCase {
        const char* title;
        std::string text;
        const char* error;
    };
    // When several name lines in a row lack a text line, the error names the first of them: "##szA
    // remark" followed by "##szB" reports szA. In "##\r\n123\r\n" no letter follows up to the end
    // of the file, hence the unspecified name.
    const ErrorCase cases[] = {
        {"empty file", "", "Error: strings file has no string names."},
        {"comment lines only", "// one\r\n// two\r\n", "Error: strings file has no string names."},
        {"a hash sign only at the start of the line counts", "x##szA\r\n #szB\r\nv", "Error: strings file has no string names."},
        {"no letter after the name line anywhere", "##\r\n123\r\n", "Error: unspecified name in strings file."},
        {"no text line after the name line", "##szA", "Error reading string data for the string by the name of szA."},
        {"only name and comment lines after it", "##szA remark\r\n##szB\r\n//c",
         "Error reading string data for the string by the name of szA."},
        {"the last entry lacks its text", "##szA\r\na\r\n##szLast", "Error reading string data for the string by the name of szLast."},
    };
    for (const ErrorCase& c : cases) {
        CAPTURE(c.title);
        CStringFile file(PlainFile(c.text).c_str(), 0, nullptr);
        CHECK(ErrorOf(file) == c.error);
    }

    CStringFile missing(FixturePath("no such file.dat").c_str(), 0, ScrambleTable());
    CHECK(ErrorOf(missing) == "File not found");
}

TEST_CASE("lookups: copies, failures and sticky errors")
{
    CStringFile file(PlainFile("##szA\r\nalpha\r\n##szB\r\nbeta").c_str(), 0, nullptr);
    REQUIRE(file.GetError() == nullptr);

    char* first = nullptr;
    char* second = nullptr;
    REQUIRE(file.MapString("szA", &first) == 1);
    REQUIRE(file.MapString("szA", &second) == 1);
    CHECK(first != second);   // every lookup hands out its own copy
    first[0] = 'X';
    CHECK(std::string(second) == "alpha");
    FreeBlock(first);
    FreeBlock(second);

    char sentinel = 0;
    char* result = &sentinel;
    CHECK(file.MapString("szMissing", &result) == 0);
    CHECK(result == &sentinel);   // a missing name leaves the result place alone
    CHECK(ErrorOf(file) == "Error: could not find string szMissing in the strings file.");

    CHECK(Lookup(file, "szB") == "beta");
    CHECK(ErrorOf(file) == "Error: could not find string szMissing in the strings file.");
    CHECK(Lookup(file, "szOther") == "<missing>");
    CHECK(ErrorOf(file) == "Error: could not find string szOther in the strings file.");
    CHECK(Lookup(file, "szA") == "alpha");
    CHECK(file.GetError() != nullptr);
}

// 1199 characters plus the terminating null fill the 1200 bytes. The limit is checked for both
// sources of errors, a failed lookup and a failed construction.
TEST_CASE("an error text that does not fit its 1200 bytes is cut")
{
    CStringFile file(PlainFile("##szA\r\na").c_str(), 0, nullptr);
    // The leading "Error: could not find string " takes 29 characters, so 1170 of the 3000 n's
    // remain and the closing words are lost.
    std::string longName(3000, 'n');
    CHECK(Lookup(file, longName.c_str()) == "<missing>");
    std::string error = ErrorOf(file);
    CHECK(error.size() == 1199);
    CHECK(error == ("Error: could not find string " + longName).substr(0, 1199));

    // Only a name line and a comment line follow the long name, so construction fails and has to
    // put all 2000 q's into its message.
    std::string longEntry = "##" + std::string(2000, 'q') + "\r\n##szB\r\n//c";
    CStringFile failing(PlainFile(longEntry).c_str(), 0, nullptr);
    error = ErrorOf(failing);
    CHECK(error.size() == 1199);
    // With start position 0, rfind can match only at the very beginning, which makes this a prefix
    // test.
    CHECK(error.rfind("Error reading string data for the string by the name of qqq", 0) == 0);
}

// Three combinations are tried: scrambled with the table, scrambled without it, and plain with it.
// Only the first may find the entries. The bytes \xff and \xe9 check that values above 0x7f come
// through unchanged.
TEST_CASE("scrambled files need the table; plain files must not get it")
{
    // Long enough that the table wraps around (offsets past 400 and 800).
    std::string text = "// " + std::string(900, '-') + "\r\n##szFar\r\nfar value\r\n##szBytes\r\n\x01\x7f\xff\xe9\r\n";
    std::string path = FixturePath("scrambled.dat");
    testutil::WriteFile(path, Scrambled(text));

    CStringFile scrambled(path.c_str(), 0, ScrambleTable());
    REQUIRE(ErrorOf(scrambled) == "<none>");
    CHECK(Lookup(scrambled, "szFar") == "far value");
    CHECK(Lookup(scrambled, "szBytes") == "\x01\x7f\xff\xe9\r\n");

    // Only the lookup is checked, because which error the unreadable bytes lead to is not part of
    // the rule.
    CStringFile unscrambledRead(path.c_str(), 0, nullptr);
    CHECK(Lookup(unscrambledRead, "szFar") == "<missing>");

    CStringFile plainWithTable(PlainFile(text).c_str(), 0, ScrambleTable());
    CHECK(Lookup(plainWithTable, "szFar") == "<missing>");

    // Every table byte changes the byte it scrambles.
    for (int i = 0; i < SCRAMBLE_TABLE_SIZE; ++i) CHECK(g_scrambleTable[i] != 0);
}

// The second constructor argument turns the display on. The boxes appear while the constructor
// runs, so the watcher has to be started before it and stopped after it.
TEST_CASE("the debug flag shows every entry in a box of its own, in file order")
{
    std::string longValue(2000, 'v');
    // szB and szC share one value but still count as two entries, which makes four boxes in all.
    // The comment line ends their value, so "lines" has no trailing break.
    std::string path = PlainFile("##szA\r\none\r\n##szB\r\n##szC\r\ntwo\r\nlines\r\n//x\r\n##szLong\r\n" + longValue);
    testutil::BoxWatch* watch = testutil::StartBoxWatch();
    CStringFile file(path.c_str(), 1, nullptr);
    std::vector<testutil::MessageBoxSeen> boxes = testutil::StopBoxWatch(watch);

    CHECK(file.GetError() == nullptr);   // the display is not an error
    REQUIRE(boxes.size() == 4);
    CHECK(boxes[0].text == "'szA' = 'one'");
    CHECK(boxes[1].text == "'szB' = 'two\r\nlines'");
    CHECK(boxes[2].text == "'szC' = 'two\r\nlines'");
    // "'szLong' = '" takes 12 characters, leaving room for 1187 of the 2000 v's; the closing quote
    // is cut off.
    CHECK(boxes[3].text == ("'szLong' = '" + longValue).substr(0, 1199));
    for (const testutil::MessageBoxSeen& box : boxes) CHECK(box.caption == "Error");
    // The limit applies to the box text only; the stored value keeps its full length.
    CHECK(Lookup(file, "szLong") == longValue);
}

TEST_CASE("assignment makes an independent duplicate")
{
    CStringFile copy(PlainFile("##szKeep\r\nold").c_str(), 0, nullptr);
    {
        // The inner scope destroys the source before the copy is read, so a buffer shared between
        // them would show up in the lookups below.
        CStringFile source(PlainFile("##szA\r\nalpha\r\n##szB\r\nbeta\r\n").c_str(), 0, nullptr);
        // Gives the source an error before the assignment, which the copy must take over. The
        // failed lookup after the assignment changes only the source's text.
        CHECK(Lookup(source, "szNone") == "<missing>");
        copy = source;
        CHECK(Lookup(source, "szOther") == "<missing>");
    }
    // The source and its buffers are gone; the copy has its own, and the error it had then.
    CHECK(ErrorOf(copy) == "Error: could not find string szNone in the strings file.");
    CHECK(Lookup(copy, "szA") == "alpha");
    CHECK(Lookup(copy, "szB") == "beta\r\n");
    // The entries the target held before the assignment are replaced, not merged. This lookup also
    // overwrites the copied error, so it has to follow the check of that error.
    CHECK(Lookup(copy, "szKeep") == "<missing>");

    // Self-assignment must not release the buffers it is about to copy from.
    copy = copy;
    CHECK(Lookup(copy, "szA") == "alpha");

    // Assigning from an object whose construction failed takes over the failure as well: the
    // target loses its entries and reports the source's error.
    CStringFile clean(PlainFile("##szA\r\nx").c_str(), 0, nullptr);
    CStringFile failed(FixturePath("absent.dat").c_str(), 0, nullptr);
    clean = failed;
    CHECK(ErrorOf(clean) == "File not found");
    CHECK(Lookup(clean, "szA") == "<missing>");
}
