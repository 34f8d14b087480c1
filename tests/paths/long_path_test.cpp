// Long-name conversion on real files. Short names are whatever the file system made of the
// long ones, so they are asked of the system rather than written into the tests.
#include <doctest/doctest.h>
#include <windows.h>
#include <string.h>
#include <string>

#include "paths.h"
#include "test_util.h"

namespace {

std::string ShortName(const std::string& path)
{
    char buffer[MAX_PATH] = "";
    DWORD n = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
    REQUIRE(n > 0);
    REQUIRE(n < sizeof buffer);
    return buffer;
}

// The fixture: C:\gitest\longpath\{Some Long Folder Name\Another Long File Name.txt,
// Second Long Folder\}.
struct LongTree {
    std::string dir, folder, file, second;
    LongTree()
    {
        dir = testutil::FreshDir("longpath");
        folder = dir + "\\Some Long Folder Name";
        file = folder + "\\Another Long File Name.txt";
        second = dir + "\\Second Long Folder";
        REQUIRE(CreateDirectoryA(folder.c_str(), nullptr));
        REQUIRE(CreateDirectoryA(second.c_str(), nullptr));
        testutil::WriteFile(file, "x");
    }
};

// Runs GetLongPath on a copy in a large buffer with the given capacity.
struct Converted {
    char buffer[1024];
    char* result;
    unsigned size;
};

Converted Convert(const std::string& path, unsigned capacity)
{
    Converted c;
    memset(c.buffer, 0, sizeof c.buffer);
    strcpy(c.buffer, path.c_str());
    c.size = capacity;
    c.result = GetLongPath(c.buffer, &c.size);
    return c;
}

}  // namespace

TEST_CASE("GetLongPath writes every component with its long name")
{
    LongTree t;
    std::string shortFile = ShortName(t.file);
    REQUIRE(shortFile != t.file);   // the fixture really has short forms

    struct Case { std::string input, expected; };
    const Case cases[] = {
        { shortFile, t.file },
        { ShortName(t.folder), t.folder },
        // The file system's letter case comes back; the drive prefix is kept as written.
        { "c:\\GITEST\\LONGPATH\\some long folder name\\ANOTHER LONG FILE NAME.TXT",
          "c:" + t.file.substr(2) },
        { t.file, t.file },
        // "." goes away, ".." takes the component before it along.
        { t.dir + "\\.\\Some Long Folder Name", t.folder },
        { ShortName(t.folder) + "\\..\\Second Long Folder", t.second },
        { ShortName(t.folder) + "\\..", t.dir },
        { "C:\\gitest", "C:\\gitest" },
        { "no separator", "no separator" },
    };
    for (const Case& c : cases) {
        CAPTURE(c.input);
        Converted r = Convert(c.input, MAX_PATH);
        CHECK(r.result == r.buffer);
        CHECK(std::string(r.buffer) == c.expected);
        CHECK(r.size == MAX_PATH);    // the capacity is left alone on success
    }
}

TEST_CASE("GetLongPath leaves the path alone when a component is missing")
{
    LongTree t;
    const std::string shortFolder = ShortName(t.folder);
    const std::string cases[] = {
        shortFolder + "\\Missing\\ANOTHE~1.TXT",      // missing middle folder
        shortFolder + "\\missing.txt",                // missing last component
        "C:\\gitest\\nothing here\\" + ShortName(t.file).substr(t.dir.size() + 1),
        "Q:\\" + shortFolder.substr(3),              // no such drive
    };
    for (const std::string& input : cases) {
        CAPTURE(input);
        Converted r = Convert(input, MAX_PATH);
        CHECK(r.result == r.buffer);
        CHECK(std::string(r.buffer) == input);
    }
}

TEST_CASE("GetLongPath never looks up a component with a wildcard: the path stays as written")
{
    // Each of these would match a real file or folder of the fixture (or of drive C:) if it
    // were handed to the directory search.
    LongTree t;
    const std::string shortFolder = ShortName(t.folder);
    const std::string cases[] = {
        "c:\\*",
        "C:\\gitest\\longpath\\Some*",
        t.folder + "\\*.txt",
        t.folder + "\\*.*",
        t.folder + "\\Another Long File Name.tx?",
        shortFolder + "\\?nother long file name.txt",
        "C:\\gitest\\long*\\Some Long Folder Name",     // a wildcard before the last component
        t.folder + "\\*\\..",                            // ".." would drop the wildcard
        "?:\\gitest",
        "C:\\gitest\\longpath\\*\\.",
    };
    for (const std::string& input : cases) {
        CAPTURE(input);
        Converted r = Convert(input, MAX_PATH);
        CHECK(r.result == r.buffer);
        CHECK(std::string(r.buffer) == input);
        // A second conversion gives the same text, so a path normalises to one form.
        Converted again = Convert(r.buffer, MAX_PATH);
        CHECK(std::string(again.buffer) == input);
    }
}

TEST_CASE("GetLongPath reports the capacity a long form needs")
{
    LongTree t;
    std::string shortFile = ShortName(t.file);
    unsigned needed = (unsigned)t.file.size() + 1;

    Converted tight = Convert(shortFile, needed - 1);
    CHECK(tight.result == nullptr);
    CHECK(tight.size == needed);
    CHECK(std::string(tight.buffer) == shortFile);

    Converted exact = Convert(shortFile, needed);
    CHECK(exact.result == exact.buffer);
    CHECK(std::string(exact.buffer) == t.file);
}

TEST_CASE("GetLongPath builds long forms beyond MAX_PATH")
{
    // Each look-up stays below MAX_PATH (earlier components long, the current one short),
    // but the finished long form is longer than MAX_PATH.
    std::string dir = testutil::FreshDir("deeppath");
    std::string name1(110, 'a'), name2(114, 'b');
    std::string fileName = std::string(40, 'c') + ".txt";
    std::string longForm = dir + "\\" + name1 + "\\" + name2 + "\\" + fileName;
    REQUIRE(longForm.size() >= MAX_PATH);

    REQUIRE(CreateDirectoryA((dir + "\\" + name1).c_str(), nullptr));
    std::string short1 = ShortName(dir + "\\" + name1);
    REQUIRE(CreateDirectoryA((short1 + "\\" + name2).c_str(), nullptr));
    std::string short2 = ShortName(short1 + "\\" + name2);
    testutil::WriteFile(short2 + "\\" + fileName, "x");
    std::string shortFile = ShortName(short2 + "\\" + fileName);
    REQUIRE(dir.size() + name1.size() + name2.size() + 3 +
            (shortFile.size() - shortFile.rfind('\\') - 1) < MAX_PATH);

    // Without a capacity the buffer counts as MAX_PATH bytes and stays as it was.
    char small[MAX_PATH];
    strcpy(small, shortFile.c_str());
    CHECK(GetLongPath(small, nullptr) == small);
    CHECK(std::string(small) == shortFile);

    Converted tooSmall = Convert(shortFile, MAX_PATH);
    CHECK(tooSmall.result == nullptr);
    CHECK(tooSmall.size == longForm.size() + 1);
    CHECK(std::string(tooSmall.buffer) == shortFile);

    Converted enough = Convert(shortFile, (unsigned)longForm.size() + 1);
    CHECK(enough.result == enough.buffer);
    CHECK(std::string(enough.buffer) == longForm);
}
