// Start-menu order: the prefixes OrderMenuNames puts in front of entry names, and the
// comparison of the running system's menu that decides where groups start.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "paths.h"
#include "shortcuts.h"
#include "test_util.h"

namespace {

const std::string NB = "\xA0";   // prefix digit 1 (no-break space); digit 0 is a space

// Runs OrderMenuNames on copies of the texts and checks that every entry became a heap copy
// of its own and that the given texts were left alone.
std::vector<std::string> Ordered(const std::vector<std::string>& texts)
{
    std::vector<std::string> originals = texts;
    std::vector<char*> names;
    for (const std::string& t : texts) names.push_back(const_cast<char*>(t.c_str()));
    names.push_back(nullptr);
    std::vector<char*> given = names;
    OrderMenuNames(names.data());
    std::vector<std::string> out;
    for (size_t i = 0; i < texts.size(); ++i) {
        REQUIRE(names[i] != nullptr);
        CHECK(names[i] != given[i]);
        out.push_back(names[i]);
        FreeIfNotNull(names[i]);
    }
    CHECK(names[texts.size()] == nullptr);
    CHECK(texts == originals);
    return out;
}

bool CodePageHasLeadBytes()
{
    CPINFO info;
    return GetCPInfo(CP_ACP, &info) && (info.LeadByte[0] || info.LeadByte[1]);
}

struct OrderCase {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::string> nt;      // expected on Windows NT
    std::vector<std::string> win98;   // expected on Windows 98
};

}  // namespace

TEST_CASE("OrderMenuNames prefixes names by group so the menu keeps the array order")
{
    REQUIRE_FALSE(CodePageHasLeadBytes());
    const std::vector<OrderCase> cases = {
        {"Play sorts after Help: Help and Uninstall form group 1",
         {"Play", "Help", "Uninstall"},
         {" Play", NB + "Help", NB + "Uninstall"},
         {" Play", NB + "Help", NB + "Uninstall"}},
        {"names already in order", {"A", "B", "C"}, {"A", "B", "C"}, {"A", "B", "C"}},
        {"groups 0, 1, 1, 2 need two digits",
         {"B", "A", "D", "C"},
         {"  B", " " + NB + "A", " " + NB + "D", NB + " C"},
         {"  B", " " + NB + "A", " " + NB + "D", NB + " C"}},
        {"groups 0 to 4 need three digits, most significant first",
         {"E", "D", "C", "B", "A"},
         {"   E", "  " + NB + "D", " " + NB + " C", " " + NB + NB + "B", NB + "  A"},
         {"   E", "  " + NB + "D", " " + NB + " C", " " + NB + NB + "B", NB + "  A"}},
        {"letter case does not start a group", {"apple", "Banana", "cherry"},
         {"apple", "Banana", "cherry"}, {"apple", "Banana", "cherry"}},
        {"the second entry is empty: nothing is prefixed", {"Play", "", "Help"},
         {"Play", "", "Help"}, {"Play", "", "Help"}},
        {"entries after the first empty one keep their names", {"B", "A", "", "Z", "Y"},
         {" B", NB + "A", "", "Z", "Y"}, {" B", NB + "A", "", "Z", "Y"}},
        {"a single entry", {"Solo"}, {"Solo"}, {"Solo"}},
        {"a name before its own start: a new group only on NT", {"Game Help", "Game"},
         {" Game Help", NB + "Game"}, {"Game Help", "Game"}},
        {"a name before a longer name that starts with it: a new group only on Windows 98", {"Game", "Game Help"},
         {"Game", "Game Help"}, {" Game", NB + "Game Help"}},
    };
    for (const OrderCase& c : cases) {
        CAPTURE(c.what);
        std::vector<std::string> result = Ordered(c.names);
        CHECK(result == (testutil::ExpectedPlatform() == 1 ? c.win98 : c.nt));
    }
}

TEST_CASE("OrderMenuNames on an empty array changes nothing")
{
    char* names[1] = {nullptr};
    OrderMenuNames(names);
    CHECK(names[0] == nullptr);
}

// Registered twice: under the default code page 1252, and under Japanese (code page 932),
// where the prefix bytes would be lead bytes of double-byte characters.
TEST_CASE("OrderMenuNames follows the code page: no prefixes on a double-byte code page")
{
    std::vector<std::string> result = Ordered({"Play", "Help", "Uninstall"});
    if (CodePageHasLeadBytes()) {
        CHECK(GetACP() == 932);
        CHECK(result == std::vector<std::string>{"Play", "Help", "Uninstall"});
    } else {
        CHECK(result == std::vector<std::string>{" Play", NB + "Help", NB + "Uninstall"});
    }
}

TEST_CASE("CompareMenuNames sorts as the running system's Start menu")
{
    const bool win98 = testutil::ExpectedPlatform() == 1;
    CAPTURE(testutil::PlatformName());
    // Windows 98 lists a name after the longer names that start with it; NT lists it first.
    if (win98) {
        CHECK(CompareMenuNames("Game", "Game Help") > 0);
        CHECK(CompareMenuNames("Game Help", "Game") < 0);
    } else {
        CHECK(CompareMenuNames("Game", "Game Help") < 0);
        CHECK(CompareMenuNames("Game Help", "Game") > 0);
    }
    CHECK(CompareMenuNames("Help", "Play") < 0);
    CHECK(CompareMenuNames("Play", "Help") > 0);
    CHECK(CompareMenuNames("GAME", "game") == 0);
    CHECK(CompareMenuNames("apple", "Banana") < 0);
    CHECK(CompareMenuNames(nullptr, "a") == 0);
    CHECK(CompareMenuNames("a", nullptr) == 0);
}

TEST_CASE("ordered names sort in array order under CompareMenuNames")
{
    const std::vector<std::vector<std::string>> lists = {
        {"Play", "Help", "Uninstall", "Vexo Website", "Dovrak Website"},
        {"Zeta", "Yankee", "Xray", "Whiskey", "Victor", "Uniform", "Tango", "Sierra", "Romeo"},
        {"Game", "Game Help", "Game"},
    };
    for (const std::vector<std::string>& list : lists) {
        std::vector<std::string> result = Ordered(list);
        for (size_t i = 1; i < result.size(); ++i) {
            CAPTURE(result[i - 1]);
            CAPTURE(result[i]);
            CHECK(CompareMenuNames(result[i - 1].c_str(), result[i].c_str()) <= 0);
        }
    }
}
