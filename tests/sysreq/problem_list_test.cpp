// The problem list's 1024 bytes: texts that do not fit are cut at a whole character, a cut
// list takes nothing more, and nothing is written past the buffer; on the page too.
#include <doctest/doctest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>

#include "sysreq_fixture.h"
#include "sysreq_page.h"

namespace {

// The list after the appends, in a buffer with guard bytes behind it that must stay.
std::string Appended(const std::vector<std::string>& texts, bool* guardsKept)
{
    char buffer[SYSREQ_LIST_SIZE + 16];
    memset(buffer, '#', sizeof buffer);
    buffer[0] = 0;
    for (const std::string& text : texts) AppendProblem(buffer, text.c_str());
    *guardsKept = true;
    for (int i = SYSREQ_LIST_SIZE; i < SYSREQ_LIST_SIZE + 16; ++i) *guardsKept = *guardsKept && buffer[i] == '#';
    return buffer;
}

const std::string kJapaneseA = "\x82\xa0";   // one double-byte character of code page 932

std::string Repeat(const std::string& text, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

}  // namespace

TEST_CASE("texts are appended with a line feed each until the buffer is full, then cut and closed")
{
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        std::string list;
    };
    const Case cases[] = {
        {"two lines", {"CPU", "RAM"}, "CPU\nRAM\n"},
        {"an empty text is an empty line", {"", "RAM"}, "\nRAM\n"},
        {"one text longer than the buffer", {std::string(2000, 'a'), "RAM"}, std::string(1023, 'a')},
        {"a text that fills it with its line feed", {std::string(1022, 'a'), "RAM"}, std::string(1022, 'a') + "\n"},
        {"a text that fills it without its line feed", {std::string(1023, 'a'), "RAM"}, std::string(1023, 'a')},
        {"the fourth of four long texts is cut", {std::string(300, 'o'), std::string(300, 'c'), std::string(300, 'r'),
                                                  std::string(300, 'v')},
         std::string(300, 'o') + "\n" + std::string(300, 'c') + "\n" + std::string(300, 'r') + "\n" + std::string(120, 'v')},
    };
    for (const Case& c : cases) {
        INFO(c.what);
        bool guardsKept = false;
        CHECK(Appended(c.texts, &guardsKept) == c.list);
        CHECK(guardsKept);
    }
}

TEST_SUITE("single-byte")
{
    TEST_CASE("on a single-byte code page every byte is a character: the cut falls at the last byte")
    {
        REQUIRE(GetACP() != 932);
        bool guardsKept = false;
        std::string list = Appended({"xy" + Repeat(kJapaneseA, 600)}, &guardsKept);
        CHECK(list.size() == 1023);
        CHECK(guardsKept);
    }
}

TEST_SUITE("double-byte")
{
    TEST_CASE("on code page 932 a double-byte character that does not fit whole is left out")
    {
        REQUIRE(GetACP() == 932);
        bool guardsKept = false;
        // 2 + 2 * 510 bytes fit; the 511th character would need bytes 1022 and 1023.
        std::string list = Appended({"xy" + Repeat(kJapaneseA, 600), "RAM"}, &guardsKept);
        CHECK(list == "xy" + Repeat(kJapaneseA, 510));
        CHECK(guardsKept);
        // With one single-byte character in front the characters end exactly at byte 1023.
        CHECK(Appended({"x" + Repeat(kJapaneseA, 600)}, &guardsKept) == "x" + Repeat(kJapaneseA, 511));
        // A lead byte at the very end of a text (a broken text) is copied alone, no further.
        CHECK(Appended({"ab\x82"}, &guardsKept) == "ab\x82\n");
    }

    TEST_CASE("the page shows a cut list that ends on a whole double-byte character")
    {
        REQUIRE(GetACP() == 932);
        PrepareSetup({{"szCPUError", "xy" + Repeat(kJapaneseA, 600)}});
        SetLibraryAnswer({"10", "1", nullptr});
        SysReqView view = OpenSysReq(1013);
        SetLibraryAnswer({nullptr, nullptr, nullptr});
        REQUIRE(view.shown);
        CHECK(view.list == "xy" + Repeat(kJapaneseA, 510));
    }
}
