// String-table texts used as formats: only the conversions the caller gives arguments for are
// filled in, in order; anything else in the text stays as written, and the result never
// passes its buffer.
#include <doctest/doctest.h>
#include <windows.h>
#include <string.h>
#include <string>

#include "table_format.h"

namespace {

std::string Format(const char* format, size_t size = 256)
{
    TableArg args[] = {NumberArg(12), NumberArg(3), TextArg("C:\\")};
    char out[256];
    memset(out, 'x', sizeof out);
    FormatTableText(out, size, format, args, 3);
    return out;
}

}  // namespace

TEST_CASE("a table text gets its numbers and its drive, and nothing else is taken as a conversion")
{
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"%d.%d MB on %s", "12.3 MB on C:\\"},
        {"%u.%i MB", "12.3 MB"},
        {"100%% sure: %d.%d", "100% sure: 12.3"},
        {"plain text", "plain text"},
        {"", ""},
        {"%s first", "%s first"},                           // a text where a number is due
        {"%d.%d %d on %s", "12.3 %d on C:\\"},              // a third number: none is left
        {"%d.%d on %s and %s", "12.3 on C:\\ and %s"},     // beyond the last argument
        {"%x %n %p %ld %*d %c", "%x %n %p %ld %*d %c"},   // conversions a table text may not have
        {"[%4d][%-4d][%04d][%+d][% d]", "[  12][3   ][%04d][%+d][% d]"},   // three numbers only
        {"[%.3d|%-6.1d]", "[012|3     ]"},
        {"[%8s][%-5s!]", "[%8s][%-5s!]"},               // a text where a number is due
        {"%d.%d on [%6s]", "12.3 on [   C:\\]"},
        {"%d.%d on [%-6s]", "12.3 on [C:\\   ]"},
        {"%d.%d on [%.2s]", "12.3 on [C:]"},
        {"%d.%d on [%06s]", "12.3 on [   C:\\]"},      // a text is padded with blanks
        {"%d%", "12%"},
        {"%", "%"},
        {"%%d", "%d"},
        {"%%%d", "%12"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.format);
        CHECK(Format(c.format) == c.expected);
    }
}

TEST_CASE("a long table text is cut to its buffer")
{
    std::string longText(1000, 'a');
    CHECK(Format(longText.c_str(), 16) == std::string(15, 'a'));
    CHECK(Format("%d.%d MB on %s", 6) == "12.3 ");
    CHECK(Format("%d.%d MB on %s", 1) == "");
    CHECK(Format(nullptr) == "");

    TableArg big[] = {TextArg(longText.c_str())};
    char out[32];
    FormatTableText(out, sizeof out, "on %s!", big, 1);
    CHECK(std::string(out) == "on " + std::string(28, 'a'));
}

TEST_SUITE("double-byte")
{
TEST_CASE("a precision or a buffer never cuts a double-byte character of the text")
{
    // Under code page 932, 0x95 0x5C is one character whose trail byte is a backslash.
    REQUIRE(GetACP() == 932);
    TableArg args[] = {TextArg("\x95\x5C\x95\x5C")};
    char out[64];
    FormatTableText(out, sizeof out, "[%.3s]", args, 1);
    CHECK(std::string(out) == "[\x95\x5C]");
    FormatTableText(out, 5, "[%s]", args, 1);
    CHECK(std::string(out) == "[\x95\x5C");
    FormatTableText(out, sizeof out, "\x95\x5C%d", args, 0);
    CHECK(std::string(out) == "\x95\x5C%d");   // the trail byte is no percent sign's neighbour
}
}

TEST_CASE("flags and widths of a number are read as the system's formatter reads them")
{
    TableArg args[] = {NumberArg((unsigned)-5), NumberArg(7), NumberArg(0)};
    char out[64];
    FormatTableText(out, sizeof out, "[%05d][%+u][%.0d]", args, 3);
    CHECK(std::string(out) == "[-0005][7][]");   // a sign is never shown for an unsigned number
}

TEST_CASE("negative numbers show signed through %d and unsigned through %u")
{
    TableArg args[] = {NumberArg((unsigned)-5), NumberArg((unsigned)-5)};
    char out[64];
    FormatTableText(out, sizeof out, "%d %u", args, 2);
    CHECK(std::string(out) == "-5 4294967291");
}
