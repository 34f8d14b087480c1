// Normalisation of "delete:" and "dependency:" paths against a small tree on disk: short and
// long names of one existing path give one text, missing paths and over-long paths stay.
#include <doctest/doctest.h>
#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#include "install_log.h"
#include "test_util.h"

namespace {

std::string Normalised(const std::string& text)
{
    char* copy = (char*)malloc(text.size() + 1);
    strcpy(copy, text.c_str());
    NormaliseRecord(&copy);
    std::string result = copy;
    free(copy);
    return result;
}

std::string Escaped(const std::string& path)
{
    char buffer[LOG_ESCAPED_CAPACITY];
    REQUIRE(path.size() < sizeof buffer);
    strcpy(buffer, path.c_str());
    REQUIRE(EscapeText(buffer) == 1);
    return buffer;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return s;
}

std::string ShortName(const std::string& path)
{
    char buffer[MAX_PATH];
    DWORD length = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
    REQUIRE(length > 0);
    REQUIRE(length < sizeof buffer);
    return buffer;
}

struct Tree {
    std::string folder;   // C:\gitest\install_log\Some Long Folder Name
    std::string file;     // ...\Another Long File Name.txt
};

Tree MakeTree()
{
    Tree t;
    std::string root = testutil::FreshDir("install_log");
    t.folder = root + "\\Some Long Folder Name";
    REQUIRE(CreateDirectoryA(t.folder.c_str(), nullptr));
    t.file = t.folder + "\\Another Long File Name.txt";
    testutil::WriteFile(t.file, "x");
    return t;
}

}  // namespace

TEST_CASE("short and long names of one existing path normalise to the same record")
{
    Tree tree = MakeTree();
    std::string shortFile = ShortName(tree.file);
    REQUIRE(Lower(shortFile) != Lower(tree.file));   // the short form really differs

    const char* keywords[] = { "Delete", "Dependency" };
    for (const char* keyword : keywords) {
        CAPTURE(keyword);
        std::string expected = "01bda4e7c5d96000:" + Lower(keyword) + "::\"" + Escaped(Lower(tree.file)) + "\"";
        std::string fromShort = "01BDA4E7C5D96000:" + std::string(keyword) + "::\"" + Escaped(shortFile) + "\"";
        std::string fromLong = "01bda4e7c5d96111:" + std::string(keyword) + "::\"" + Escaped(Lower(tree.file)) + "\"";
        CHECK(Normalised(fromShort) == expected);
        std::string longText = Normalised(fromLong);
        CHECK(SameRecord(longText.c_str(), expected.c_str()));
        CHECK(RecordHash(longText.c_str()) == RecordHash(Normalised(fromShort).c_str()));
    }

    // The folder alone, and a record with more after its path.
    std::string shortFolder = ShortName(tree.folder);
    CHECK(Normalised("t:delete::\"" + Escaped(shortFolder) + "\"") ==
          "t:delete::\"" + Escaped(Lower(tree.folder)) + "\"");
    CHECK(Normalised("t:delete:: \"" + Escaped(shortFile) + "\" Tail") ==
          "t:delete:: \"" + Escaped(Lower(tree.file)) + "\" tail");
}

TEST_CASE("only delete and dependency records take the long form")
{
    Tree tree = MakeTree();
    std::string shortFile = ShortName(tree.file);
    const char* keywords[] = { "regdeletekey", "regdeletevalue", "", "other" };
    for (const char* keyword : keywords) {
        CAPTURE(keyword);
        std::string text = "t:" + std::string(keyword) + "::\"" + Escaped(shortFile) + "\"";
        CHECK(Normalised(text) == Lower(text));
    }
    // The path must be the first argument, in field 4 or after it.
    std::string early = "t:delete:\"" + Escaped(shortFile) + "\":";
    CHECK(Normalised(early) == Lower(early));
}

TEST_CASE("paths that cannot take the long form stay as they are, in lower case")
{
    Tree tree = MakeTree();
    std::string longMissing = std::string(300, 'A');
    std::string cases[] = {
        // A component that does not exist, at the end and in the middle.
        "t:Delete::\"" + Escaped(tree.folder + "\\Missing File.txt") + "\"",
        "t:Delete::\"" + Escaped(tree.folder + "\\Missing\\Another Long File Name.txt") + "\"",
        // No pair of quotes after the third colon.
        "t:Delete::" + Escaped(ShortName(tree.file)),
        "t:Delete::\"" + Escaped(ShortName(tree.file)),
        // Longer than MAX_PATH once unescaped, and longer than the escaped buffer.
        "t:Delete::\"C:\\\\" + longMissing + "\"",
        "t:Delete::\"" + std::string(600, '\\') + "\"",
        "t:Delete::\"" + Escaped(ShortName(tree.folder)) + "\\\\" + std::string(240, 'B') + "\"",
    };
    for (const std::string& text : cases) {
        CAPTURE(text);
        CHECK(Normalised(text) == Lower(text));
    }
}

TEST_CASE("an existing path whose long form does not fit MAX_PATH keeps its short form")
{
    // Each folder is made through the short form of its parent, so the short path stays small
    // while the long one grows past MAX_PATH.
    std::string longPath = testutil::FreshDir("install_log_deep");
    std::string shortPath = ShortName(longPath);
    for (int i = 0; i < 4; ++i) {
        std::string name = std::string(60, 'L') + (char)('0' + i);
        REQUIRE(CreateDirectoryA((shortPath + "\\" + name).c_str(), nullptr));
        longPath += "\\" + name;
        shortPath = ShortName(shortPath + "\\" + name);
    }
    REQUIRE(longPath.size() >= MAX_PATH);
    REQUIRE(shortPath.size() < 100);
    std::string text = "t:Delete::\"" + Escaped(shortPath) + "\"";
    CHECK(Normalised(text) == Lower(text));
    // Three levels still fit and take their long names.
    std::string fits = shortPath.substr(0, shortPath.rfind('\\'));
    std::string fitsLong = longPath.substr(0, longPath.rfind('\\'));
    CHECK(Normalised("t:Delete::\"" + Escaped(fits) + "\"") == "t:delete::\"" + Escaped(Lower(fitsLong)) + "\"");
}
