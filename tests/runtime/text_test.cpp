// The text functions against the C library's: the same answers (the sign of a comparison) for
// a table of texts, bytes above 127 and empty texts among them.
#include <doctest/doctest.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#include "runtime/text.h"

namespace {

int Sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

const std::vector<const char*> kTexts = {
    "", "a", "A", "ab", "abc", "abd", "ABC", "aBc", "abc ", "Program Files", "PROGRAM FILES", "program files!",
    "\x80", "\xe9", "\xc9", "\x95\x5c", "\x95\x5c\x5c", "z", "Z", "[", "_", "`", "C:\\GAME\\a.txt", "c:\\game\\A.TXT",
};

}  // namespace

TEST_CASE("lengths, copies and appends give what the C library gives")
{
    for (const char* a : kTexts) {
        std::string text = a;
        CAPTURE(text);
        CHECK(TextLength(a) == strlen(a));
        char ours[64] = "start:", theirs[64] = "start:";
        CHECK(CopyText(ours, a) == ours);
        strcpy(theirs, a);
        CHECK(std::string(ours) == theirs);
        CHECK(AppendToText(ours, "+tail") == ours);
        strcat(theirs, "+tail");
        CHECK(std::string(ours) == theirs);
    }
}

bool IsAscii(const char* text)
{
    for (; *text; ++text)
        if ((unsigned char)*text > 0x7F) return false;
    return true;
}

// The sign of an ASCII-folded comparison. Between a byte above 127 and another byte the C
// library here (Wine's) compares signed characters, where the system's own compares them
// unsigned as CompareText does: for those only equality is compared.
void CheckFolded(int ours, int theirs, const char* a, const char* b)
{
    if (IsAscii(a) && IsAscii(b)) CHECK(Sign(ours) == Sign(theirs));
    else CHECK((ours == 0) == (theirs == 0));
}

TEST_CASE("comparisons order texts as the C library does, with and without letter case")
{
    for (const char* a : kTexts)
        for (const char* b : kTexts) {
            std::string first = a, second = b;
            CAPTURE(first);
            CAPTURE(second);
            CHECK(Sign(CompareText(a, b)) == Sign(strcmp(a, b)));
            CheckFolded(CompareTextNoCase(a, b), _stricmp(a, b), a, b);
            for (size_t count : {0u, 1u, 2u, 3u, 14u, 100u}) {
                CAPTURE(count);
                CHECK(Sign(CompareTextStart(a, b, count)) == Sign(strncmp(a, b, count)));
                CheckFolded(CompareTextStartNoCase(a, b, count), _strnicmp(a, b, count), a, b);
            }
        }
    // Above 127 the order is that of the unsigned bytes, with and without letter case.
    CHECK(CompareText("\xe9", "a") > 0);
    CHECK(CompareTextNoCase("\xe9", "a") > 0);
    CHECK(CompareTextNoCase("\xc9", "\xe9") < 0);   // no folding beyond the ASCII letters
    CHECK(CompareTextStartNoCase("ab\x95", "AB\x95x", 3) == 0);
}

TEST_CASE("searches find what the C library finds, the terminating NUL included")
{
    const char* text = "C:\\Games\\Star\\fall.exe";
    for (int c : {(int)'\\', (int)'S', (int)'e', (int)'x', 0, 0x95}) {
        CAPTURE(c);
        CHECK(FindChar(text, c) == strchr(text, c));
        CHECK(FindChar("", c) == strchr("", c));
    }
    char writable[] = "a=b=c";
    char* equals = FindChar(writable, '=');
    REQUIRE(equals == writable + 1);
    *equals = 0;
    CHECK(std::string(writable) == "a");

    for (const char* part : {"", "Games", "\\", "fall.exe", "fall.exe!", "C:", "xyz", "s\\S", "Star\\fall"}) {
        CAPTURE(part);
        CHECK(FindSubtext(text, part) == strstr(text, part));
        CHECK(FindSubtext("", part) == strstr("", part));
    }
    char name[] = "/u:\"log\"";
    CHECK(FindSubtext(name, "\"") == name + 3);
}

TEST_CASE("decimal numbers are read as strtol and strtoul read them")
{
    const char* numbers[] = {
        "0", "42", "-17", "+5", "  12", "\t\n\v\f\r 7", "12abc", "abc", "", "-", "+", "--5", "- 5", "0x10", "007",
        "2147483647", "2147483648", "-2147483648", "-2147483649", "99999999999", "4294967295", "4294967296", "-1",
        "-4294967295", "18446744073709551616", " +0", "1 2", "90MHz",
    };
    for (const char* text : numbers) {
        std::string number = text;
        CAPTURE(number);
        CHECK(ReadDecimal(text) == strtol(text, nullptr, 10));
        CHECK(ReadUnsignedDecimal(text) == strtoul(text, nullptr, 10));
    }
    // A negative magnitude beyond the range is out of range like a positive one (Wine's C
    // library answers 1 there, against the standard's largest value).
    CHECK(ReadUnsignedDecimal("-4294967296") == ULONG_MAX);
    CHECK(ReadUnsignedDecimal("-99999999999") == ULONG_MAX);
}
