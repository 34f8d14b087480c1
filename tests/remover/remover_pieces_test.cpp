// PathSet (hash and case-blind uniqueness), the safe formatter of table texts, and the program
// name taken from a log path.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "path_set.h"
#include "remover_flow.h"
#include "test_util.h"
#include "text_format.h"

namespace {

std::vector<std::string> Texts(const PathSet* set)
{
    std::vector<std::string> texts;
    for (const PathSet* n = set; n; n = n->next) texts.push_back(n->text);
    return texts;
}

std::string Shown(const char* text) { return text ? text : "<null>"; }

}  // namespace

TEST_CASE("PathSetHash: 1, times every byte with bit 0x20 set (signed), modulo 257 keeping the sign")
{
    struct HashCase {
        const char* text;
        int hash;
    };
    const HashCase cases[] = {
        {nullptr, 0},
        {"", 1},
        {"a", 97},
        {"A", 97},                // 'A' | 0x20 is 'a'
        {"ab", 97 * 98 % 257},    // 254
        {"\\", 124},            // 0x5C | 0x20
        {"abc", 97 * 98 % 257 * 99 % 257},
        {"\xC1", -31},            // 0xC1 | 0x20 = 0xE1, a negative byte
        {"\xC1" "a", -31 * 97 % 257},
        {"\xE9\xE9", -23 * -23 % 257},   // two negative bytes: positive again
    };
    for (const HashCase& c : cases) {
        CAPTURE(Shown(c.text));
        CHECK(PathSetHash(c.text) == c.hash);
    }
    // A long path keeps the value inside (-257, 257).
    std::string longPath = "c:\\program files\\" + std::string(200, '\xFE') + "\\game.exe";
    int h = PathSetHash(longPath.c_str());
    CHECK(h > -257);
    CHECK(h < 257);
}

TEST_CASE("PathSet: one entry per path ignoring case, newest first, texts copied")
{
    PathSet* set = nullptr;
    char buffer[MAX_PATH] = "C:\\Games\\Star\\b.dll";
    PathSetAdd(&set, buffer);
    buffer[0] = 'X';   // the set holds its own copy
    PathSetAdd(&set, "c:\\games\\star\\A.DLL");
    PathSetAdd(&set, "C:\\GAMES\\STAR\\B.DLL");    // the first one again, other case
    PathSetAdd(&set, "c:\\games\\star\\a.dll");
    PathSetAdd(&set, nullptr);
    CHECK(Texts(set) == std::vector<std::string>{"c:\\games\\star\\A.DLL", "C:\\Games\\Star\\b.dll"});
    CHECK(set->hash == PathSetHash("c:\\games\\star\\A.DLL"));
    CHECK(PathSetContains(set, "C:\\games\\STAR\\a.dll"));
    CHECK_FALSE(PathSetContains(set, "C:\\games\\star\\c.dll"));

    // Texts with the same hash that differ are both kept.
    std::string first = "x", second;
    for (int c = 'b'; c < 127 && second.empty(); ++c) {
        for (int d = 'b'; d < 127 && second.empty(); ++d) {
            std::string candidate = {(char)c, (char)d};
            if (PathSetHash(candidate.c_str()) == PathSetHash(first.c_str())) second = candidate;
        }
    }
    REQUIRE_FALSE(second.empty());
    PathSet* clash = nullptr;
    PathSetAdd(&clash, first.c_str());
    PathSetAdd(&clash, second.c_str());
    CHECK(Texts(clash) == std::vector<std::string>{second, first});
}

TEST_CASE("FormatWithName: only %s (with its flags, width and precision) and %% are conversions; the result is cut to fit")
{
    struct FormatCase {
        const char* format;
        const char* name;
        size_t size;
        std::string result;
    };
    const FormatCase cases[] = {
        {"Remove %s?", "MyGame", 260, "Remove MyGame?"},
        {"%s", "MyGame", 260, "MyGame"},
        {"100%% done", "MyGame", 260, "100% done"},
        {"%%s is not a name", "MyGame", 260, "%s is not a name"},
        {"%d %x %n %p %c %5d %S %ls %", "MyGame", 260, "%d %x %n %p %c %5d %S %ls %"},   // kept as they are
        {"%s and %s", "MyGame", 260, "MyGame and "},                         // one argument only
        {"%s and %-20s|", "MyGame", 260, "MyGame and |"},                     // a second one gives nothing
        {"[%-10s]", "MyGame", 260, "[MyGame    ]"},
        {"[%10s]", "MyGame", 260, "[    MyGame]"},
        {"[%.2s]", "MyGame", 260, "[My]"},
        {"[%-5.3s]", "MyGame", 260, "[MyG  ]"},
        {"[%3s]", "MyGame", 260, "[MyGame]"},                                 // never cut by the width
        {"[%*s]", "MyGame", 260, "[%*s]"},                                   // a width argument is refused
        {"[%.*s]", "MyGame", 260, "[%.*s]"},
        {"[%8s]", nullptr, 260, "[]"},                                       // no name: nothing, not even padding
        {"%300s", "MyGame", 10, "         "},                                 // padding is cut to fit too
        {"%-300s", "MyGame", 10, "MyGame   "},
        {"%99999999999999999999s.", "x", 8, "       "},
        {"%#-6s|%0-6s|", "MyGame", 260, "%#-6s|%0-6s|"},                     // flags out of order: no conversion
        {nullptr, "MyGame", 260, ""},
        {"no name: %s.", nullptr, 260, "no name: ."},
        {"", "MyGame", 260, ""},
        {"Remove %s now", "MyGame", 10, "Remove My"},        // 9 characters and the NUL
        {"abcdef", "MyGame", 1, ""},
        {"100%%%%", "x", 4, "100"},
        {"%%%%", "x", 2, "%"},
    };
    for (const FormatCase& c : cases) {
        CAPTURE(Shown(c.format));
        CAPTURE(c.size);
        std::vector<char> out(c.size + 8, '#');
        CHECK(FormatWithName(&out[0], c.size, c.format, c.name) == &out[0]);
        CHECK(std::string(&out[0]) == c.result);
        CHECK(out[c.size] == '#');   // nothing written past the buffer
    }
}

TEST_CASE("FormatWithName gives %s its flags, width and precision as the system's formatter does")
{
    const char* formats[] = {
        "%-20s|", "%20s|", "%.3s|", "%.8s|", "%-8.3s|", "%8.3s|", "%.0s|", "%08s|", "%-08s|", "%#s|",
        "%-#010.4s|", "%.s|", "%5.s|", "100%% %-9s%%", "%1s|", "%6s|",
        "%-7s|%%|", "Remove %-12.5s now?",
    };
    for (const char* name : {"MyGame", "Star Harbor Deluxe Edition", "x"}) {
        for (const char* format : formats) {
            CAPTURE(format);
            CAPTURE(name);
            char system[1100];
            wsprintfA(system, format, name);
            char ours[1100];
            CHECK(std::string(FormatWithName(ours, sizeof ours, format, name)) == system);
        }
    }
}

TEST_CASE("MakeProgramName: the log file's long name without its last extension")
{
    std::string folder = testutil::FreshDir("remover_names") + "\\My Long Game Folder\\uninstall";
    CreateDirectoryA(folder.substr(0, folder.rfind('\\')).c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string log = folder + "\\MyLongGameName.log";
    testutil::WriteFile(log, "x");
    char shortPath[MAX_PATH] = "";
    REQUIRE(GetShortPathNameA(log.c_str(), shortPath, sizeof shortPath) > 0);
    std::string shortLower = shortPath;
    for (char& c : shortLower) c = (char)tolower((unsigned char)c);
    REQUIRE(shortLower.find("mylonggamename") == std::string::npos);   // really a short name
    std::string plainLower = folder + "\\mylonggamename.log";

    struct NameCase {
        std::string path;
        std::string name;
    };
    const NameCase cases[] = {
        {"C:\\Games\\MyGame\\uninstall\\MyGame.log", "MyGame"},
        {"C:\\Games\\MyGame\\uninstall\\mygame.old.log", "mygame.old"},
        {shortPath, "MyLongGameName"},          // short form: the long name, in its own case
        {shortLower, "MyLongGameName"},
        {plainLower, "MyLongGameName"},         // existing file named in other letter case
        {"C:\\", ""},                           // a bare root
        {"\\\\server\\share\\", ""},
        {"MyGame.log", "MyGame"},               // no folder
        {"C:\\Games\\README", "README"},        // no extension
        {"C:\\My.Games\\Game", "Game"},         // a dot in a folder only
        {"C:\\Games\\.log", ""},
        {":\\x.log", "x"},
    };
    for (const NameCase& c : cases) {
        CAPTURE(c.path);
        char name[260];
        memset(name, 'z', sizeof name);
        MakeProgramName(c.path.c_str(), name, sizeof name);
        CHECK(std::string(name) == c.name);
    }
    // The name is cut to the buffer.
    char small[4];
    MakeProgramName("C:\\Games\\MyGame.log", small, sizeof small);
    CHECK(std::string(small) == "MyG");
}
