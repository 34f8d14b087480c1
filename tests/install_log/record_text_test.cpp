// The text grammar of records: lines, fields, quotes and escapes, kinds, letter case, hashing
// and comparison, and time stamps. The paths used here do not exist, so they keep their form.
#include <doctest/doctest.h>
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#include "install_log.h"
#include "log_text.h"

namespace {

int Offset(const char* text, const char* found)
{
    return found ? (int)(found - text) : -1;
}

using logtext::Normalised;
using logtext::Records;

}  // namespace

TEST_CASE("every kind of line separator gives the same records")
{
    const char* a = "01bda4e7c5d96000:Delete::\"C:\\\\Gone\\\\A.txt\"";
    const char* b = "01bda4e7c5d96001:delete::\"c:\\\\gone\\\\b.txt\"";
    const std::string bodies[] = {
        std::string("\r\n") + a + "\r\n" + b,
        std::string("\n") + a + "\n" + b,
        std::string("\r") + a + "\r" + b,
        std::string(a) + "\r\n" + b + "\r\n",
        std::string("\r\n\r\n\n\r") + a + "\n\r\n\r\r\n" + b + "\n\n",
        std::string("\r\n  \t\r\n") + a + "\r\n\v\f \t\r\n" + b + "\r\n   ",
        std::string(a) + "\n" + b + std::string("\0\r\nlater:delete::\"x\"", 20),   // NUL ends the body
    };
    const std::vector<std::string> expected = {
        "01bda4e7c5d96001:delete::\"c:\\\\gone\\\\b.txt\"",
        "01bda4e7c5d96000:delete::\"c:\\\\gone\\\\a.txt\"",
    };
    for (const std::string& body : bodies) {
        CAPTURE(body);
        CHECK(Records(body) == expected);
    }
    CHECK(Records("").empty());
    CHECK(Records("\r\n \t\v\f\r\n\n").empty());
}

TEST_CASE("line ends, next lines and blank lines")
{
    const char* text = "ab\r\n\r\ncd\n";
    CHECK(Offset(text, LineEnd(text)) == 2);
    CHECK(Offset(text, NextLine(text)) == 6);
    CHECK(Offset(text, LineEnd(text + 6)) == 8);
    CHECK(NextLine(text + 6) == nullptr);
    CHECK(NextLine("last") == nullptr);
    CHECK(NextLine("") == nullptr);
    CHECK(Offset("a\rb", NextLine("a\rb")) == 2);

    struct Blank {
        const char* text;
        int blank;
    };
    const Blank blanks[] = {
        { "", 1 }, { "\r\nx", 1 }, { " \t\v\f", 1 }, { " \t\r\nx", 1 }, { "  x", 0 }, { "x  ", 0 },
        { "\xa0", 0 },   // a no-break space is no white space here
    };
    for (const Blank& c : blanks) {
        CAPTURE(c.text);
        CHECK(IsBlankLine(c.text) == c.blank);
    }
}

TEST_CASE("parsing one line")
{
    int status = 7;
    CHECK(ParseLogLine("  \t\r\nnext", &status) == nullptr);
    CHECK(status == LOG_OK);
    CHECK(ParseLogLine("", nullptr) == nullptr);

    status = 7;
    LogRecord* r = ParseLogLine("01BDA4E7C5D96000:DELETE::\"X\"\r\nnext line", &status);
    REQUIRE(r != nullptr);
    CHECK(status == LOG_OK);
    CHECK(r->next == nullptr);
    CHECK(std::string(r->text) == "01bda4e7c5d96000:delete::\"x\"");
    FreeRecordList(r);
}

TEST_CASE("fields, quotes and escapes")
{
    struct Case {
        const char* text;
        int n;
        int start;   // offset of field n, -1 for null
    };
    const Case cases[] = {
        { "t:delete::\"a:b\"", 1, 0 },
        { "t:delete::\"a:b\"", 2, 2 },
        { "t:delete::\"a:b\"", 3, 9 },
        { "t:delete::\"a:b\"", 4, 10 },
        { "t:delete::\"a:b\"", 5, -1 },    // the quoted colon does not separate
        { "t:delete::\"a:b\"", 0, -1 },
        { "a\\:b:c", 2, 5 },               // an escaped colon does not separate
        { "a\\\\:b", 2, 4 },               // an escaped backslash does not escape the colon
        { "\"a\\\":b\":c", 2, 8 },         // an escaped quote does not close the stretch
        { "nocolon", 2, -1 },
        { "::", 3, 2 },
    };
    for (const Case& c : cases) {
        CAPTURE(c.text);
        CAPTURE(c.n);
        CHECK(Offset(c.text, FieldStart(c.text, c.n)) == c.start);
    }

    const char* q = "\"a:b\":c";
    CHECK(Offset(q, FindOutsideQuotes(q, ':')) == 5);
    CHECK(Offset(q, FindUnescaped(q, ':')) == 2);
    CHECK(Offset(q, FindOutsideQuotes(q, '"')) == 0);
    const char* e = "\"a\\\":b\":c";
    CHECK(Offset(e, FindOutsideQuotes(e, ':')) == 7);
    CHECK(Offset(e, FindUnescaped(e, '"')) == 0);
    CHECK(Offset(e + 1, FindUnescaped(e + 1, '"')) == 5);
    CHECK(Offset("a\\\\:b", FindUnescaped("a\\\\:b", ':')) == 3);
    CHECK(Offset("a\\\\b", FindUnescaped("a\\\\b", '\\')) == 1);
    CHECK(FindUnescaped("a\\:b", ':') == nullptr);
    CHECK(FindOutsideQuotes("\"a:b", ':') == nullptr);
}

TEST_CASE("quoted arguments")
{
    const char* value = "t:regdeletevalue::\"hkey_current_user\\\\software\":\"say \\\"hi\\\"\"";
    char* start = nullptr;
    char* end = nullptr;
    REQUIRE(QuotedArgument(value, 4, &start, &end) == 1);
    CHECK(std::string(start, end) == "hkey_current_user\\\\software");
    REQUIRE(QuotedArgument(value, 5, &start, &end) == 1);
    CHECK(std::string(start, end) == "say \\\"hi\\\"");
    CHECK(QuotedArgument(value, 6, &start, &end) == 0);

    REQUIRE(QuotedArgument("t:delete:: x \"c:\\\\a:b\" y", 4, &start, &end) == 1);
    CHECK(std::string(start, end) == "c:\\\\a:b");
    CHECK(QuotedArgument("t:delete::c:\\\\x", 4, &start, &end) == 0);
    CHECK(QuotedArgument("t:delete::\"c:\\\\x", 4, &start, &end) == 0);
    CHECK(QuotedArgument("t:delete::\"c:\\\\x\\\"", 4, &start, &end) == 0);   // the second quote is escaped
}

TEST_CASE("record kinds")
{
    struct Case {
        const char* text;
        int kind;
    };
    const Case cases[] = {
        { "01bda4e7c5d96000:delete::\"c:\\\\x\"", RECORD_DELETE },
        { "t:regdeletekey::\"hkey_users\\\\x\"", RECORD_REG_DELETE_KEY },
        { "t:regdeletevalue::\"hkey_users\\\\x\":\"v\"", RECORD_REG_DELETE_VALUE },
        { "t:dependency::\"c:\\\\other.log\"", RECORD_DEPENDENCY },
        { "t::", RECORD_NONE },
        { "t::\"x\"", RECORD_NONE },
        { "nocolon", RECORD_NONE },
        { "", RECORD_NONE },
        { "t:delete", RECORD_NONE },
        { "t:deletex::\"x\"", RECORD_NONE },
        { "t:unknown::\"x\"", RECORD_NONE },
        { "t:Delete::\"x\"", RECORD_NONE },         // kinds are compared as stored, in lower case
        { "\"a:b\":delete::\"x\"", RECORD_DELETE },  // the first colon outside quotes counts
        { "t\\:x:delete::\"x\"", RECORD_DELETE },
    };
    for (const Case& c : cases) {
        CAPTURE(c.text);
        CHECK(RecordKind(c.text) == c.kind);
    }
}

TEST_CASE("escaping and unescaping")
{
    struct Case {
        const char* plain;
        const char* escaped;
    };
    const Case cases[] = {
        { "C:\\Program Files\\a.txt", "C:\\\\Program Files\\\\a.txt" },
        { "say \"hi\"", "say \\\"hi\\\"" },
        { "\\\"", "\\\\\\\"" },
        { "", "" },
        { "plain", "plain" },
    };
    for (const Case& c : cases) {
        CAPTURE(c.plain);
        char buffer[LOG_ESCAPED_CAPACITY];
        strcpy(buffer, c.plain);
        CHECK(EscapeText(buffer) == 1);
        CHECK(std::string(buffer) == c.escaped);
        UnescapeText(buffer);
        CHECK(std::string(buffer) == c.plain);
    }
    char other[32];
    strcpy(other, "a\\:b\\x\\");   // escaped ordinary characters, a lone backslash at the end
    UnescapeText(other);
    CHECK(std::string(other) == "a:bx");
}

TEST_CASE("escaping never overflows its buffer")
{
    // 259 backslashes and a letter need 519 bytes and the NUL: the largest that fits.
    char buffer[LOG_ESCAPED_CAPACITY + 16];
    memset(buffer, '#', sizeof buffer);
    memset(buffer, '\\', 259);
    buffer[259] = 'a';
    buffer[260] = 0;
    REQUIRE(EscapeText(buffer) == 1);
    CHECK(strlen(buffer) == 519);
    CHECK(buffer[518] == 'a');
    CHECK(buffer[LOG_ESCAPED_CAPACITY] == '#');

    // One byte more is refused and the text is left as it was.
    memset(buffer, '#', sizeof buffer);
    memset(buffer, '\\', 260);
    buffer[260] = 0;
    CHECK(EscapeText(buffer) == 0);
    CHECK(std::string(buffer) == std::string(260, '\\'));
    CHECK(buffer[LOG_ESCAPED_CAPACITY] == '#');

    std::string quotes(300, '"');
    char big[LOG_ESCAPED_CAPACITY];
    strcpy(big, quotes.c_str());
    CHECK(EscapeText(big) == 0);
    CHECK(std::string(big) == quotes);
}

TEST_CASE("letter case: lower except stretches protected by an exclamation mark")
{
    struct Case {
        const char* text;
        const char* normalised;
    };
    const Case cases[] = {
        { "01BDA4E7C5D96000:Delete::\"C:\\\\Gone\\\\A.TXT\"", "01bda4e7c5d96000:delete::\"c:\\\\gone\\\\a.txt\"" },
        { "t:RegDeleteValue::\"HKEY_CURRENT_USER\\\\Software\":!\"MixedCase\"",
          "t:regdeletevalue::\"hkey_current_user\\\\software\":!\"MixedCase\"" },
        { "t:RegDeleteValue::\"HKEY_CURRENT_USER\\\\Software\":\"MixedCase\"",
          "t:regdeletevalue::\"hkey_current_user\\\\software\":\"mixedcase\"" },
        { "T::!\"AB\"CD\"EF\"", "t::!\"AB\"cd\"ef\"" },           // protection ends with the stretch
        { "T::!\"A\\\"B\"C", "t::!\"A\\\"B\"c" },                  // an escaped quote stays inside
        { "T::!\"UNCLOSED", "t::!\"UNCLOSED" },
        { "T::\"UNCLOSED", "t::\"unclosed" },
        { "T::!X\"ABC\"", "t::!x\"abc\"" },                        // the "!" must be right before the quote
        // Quotes count from the second character: the leading quote opens nothing, so the
        // quote after "!" opens the protected stretch.
        { "\"!\"AB\"CD", "\"!\"AB\"cd" },
        { "No Colon", "no colon" },
    };
    for (const Case& c : cases) {
        CAPTURE(c.text);
        CHECK(Normalised(c.text) == c.normalised);
    }
}

TEST_CASE("the delete record that the install session forms")
{
    char stamp[17];
    MakeTimestamp(stamp);
    char path[LOG_ESCAPED_CAPACITY] = "C:\\Program Files\\Example\\Game.exe";
    REQUIRE(EscapeText(path) == 1);
    char record[600];
    snprintf(record, sizeof record, "%s:Delete::\"%s\"", stamp, path);
    std::string text = Normalised(record);
    CHECK(text == std::string(stamp) + ":delete::\"c:\\\\program files\\\\example\\\\game.exe\"");
    CHECK(RecordKind(text.c_str()) == RECORD_DELETE);
    CHECK(std::string(FieldStart(text.c_str(), 3), 1) == ":");   // the third field is empty
}

TEST_CASE("time stamps")
{
    // The example of a record made on 1 July 1998 at 12:00:00 UTC.
    SYSTEMTIME noon = { 1998, 7, 0, 1, 12, 0, 0, 0 };
    FILETIME stamp;
    REQUIRE(SystemTimeToFileTime(&noon, &stamp));
    char text[17];
    snprintf(text, sizeof text, "%08x%08x", (unsigned)stamp.dwHighDateTime, (unsigned)stamp.dwLowDateTime);
    CHECK(std::string(text) == "01bda4e7c5d96000");
    CHECK(Normalised("01bda4e7c5d96000:Delete::\"C:\\\\Games\\\\Example\\\\Readme.txt\"") ==
          "01bda4e7c5d96000:delete::\"c:\\\\games\\\\example\\\\readme.txt\"");

    // MakeTimestamp: 16 lower-case digits of the current UTC time.
    FILETIME before, after;
    GetSystemTimeAsFileTime(&before);
    char buffer[18];
    memset(buffer, '#', sizeof buffer);
    CHECK(MakeTimestamp(buffer) == buffer);
    GetSystemTimeAsFileTime(&after);
    REQUIRE(strlen(buffer) == 16);
    CHECK(buffer[17] == '#');
    for (int i = 0; i < 16; ++i) {
        CAPTURE(i);
        CHECK(strchr("0123456789abcdef", buffer[i]) != nullptr);
    }
    unsigned long long made = strtoull(buffer, nullptr, 16);
    unsigned long long low = ((unsigned long long)before.dwHighDateTime << 32 | before.dwLowDateTime);
    unsigned long long high = ((unsigned long long)after.dwHighDateTime << 32 | after.dwLowDateTime);
    // SYSTEMTIME keeps milliseconds only.
    CHECK(made + 10000 > low);
    CHECK(made <= high);
}

TEST_CASE("record hashes")
{
    struct Case {
        const char* text;
        unsigned hash;
    };
    // Worked out by hand: b = (signed byte widened) | 0x20, h = h * b mod 2^32 mod 599.
    //   ":"      b = 0x3a = 58                              h = 58
    //   ":a"     58 * 97 = 5626 = 9 * 599 + 235             h = 235
    //   "A"      no colon: b = 0x41 | 0x20 = 97             h = 97
    //   "xyz:"   only the colon counts                      h = 58
    //   ""       nothing to hash                            h = 1
    //   "\xe9"   b = 0xffffffe9 = 4294967273 = 599 * 7170229 + 102      h = 102
    //   "\x80"   b = 0xffffff80 | 0x20 = 4294967200 = 599 * 7170229 + 29 h = 29
    //   ":\xe9"  58 * (2^32 - 23) mod 2^32 = 2^32 - 1334 = 4294965962
    //            = 599 * 7170226 + 588                      h = 588
    //   "ab:A"   from the colon: 58, then 97: as ":a"       h = 235
    const Case cases[] = {
        { ":", 58 }, { ":a", 235 }, { "A", 97 }, { "xyz:", 58 }, { "", 1 },
        { "\xe9", 102 }, { "\x80", 29 }, { ":\xe9", 588 }, { "ab:A", 235 },
    };
    for (const Case& c : cases) {
        CAPTURE(c.text);
        CHECK(RecordHash(c.text) == c.hash);
    }

    // Longer records against a plain restatement of the rule.
    const char* records[] = {
        "01bda4e7c5d96000:delete::\"c:\\\\program files\\\\example\\\\game.exe\"",
        "t:regdeletevalue::\"hkey_current_user\\\\software\":!\"MixedCase\"",
        "no colon in this record at all, \xc4\xd6\xdc",
    };
    for (const char* text : records) {
        CAPTURE(text);
        const char* from = strchr(text, ':');
        unsigned long long h = 1;
        for (const unsigned char* p = (const unsigned char*)(from ? from : text); *p; ++p) {
            unsigned long long b = (unsigned)(int)(signed char)*p | 0x20u;
            h = (h * b) % 4294967296ull % 599;
        }
        CHECK(RecordHash(text) == h);
        CHECK(RecordHash(text) < RECORD_HASH_SIZE);
    }
    CHECK(RecordHash("01bda4e7c5d96000:delete::\"c:\\\\a\"") == RecordHash("01bda4e7c5d9ffff:delete::\"c:\\\\a\""));
}

TEST_CASE("the same record made at two moments")
{
    struct Case {
        const char* a;
        const char* b;
        int same;
    };
    const Case cases[] = {
        { "01bda4e7c5d96000:delete::\"c:\\\\a\"", "01bda4e7c5d97777:delete::\"c:\\\\a\"", 1 },
        { "01bda4e7c5d96000:delete::\"c:\\\\a\"", ":delete::\"c:\\\\a\"", 1 },
        { "01bda4e7c5d96000:delete::\"c:\\\\a\"", "01bda4e7c5d96000:delete::\"c:\\\\b\"", 0 },
        { "01bda4e7c5d96000:delete::\"c:\\\\a\"", "01bda4e7c5d96000:delete::\"c:\\\\a\" ", 0 },
        { "no colon", "no colon", 1 },
        { "no colon", "x:no colon", 0 },
        { "abc", "abd", 0 },
    };
    for (const Case& c : cases) {
        CAPTURE(c.a);
        CAPTURE(c.b);
        CHECK(SameRecord(c.a, c.b) == c.same);
        CHECK(SameRecord(c.b, c.a) == c.same);
    }
}
