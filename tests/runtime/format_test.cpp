// FormatText against the C library's bounded formatting: the same text and the same length for
// every conversion the programs' formats use, and the same cut at every buffer size.
#include <doctest/doctest.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <string>

#include "runtime/format.h"

namespace {

// The text is what reached the buffer, the length what the whole text would need. The two disagree
// when the text was cut, and with size 0 the text is left empty.
struct Formatted {
    std::string text;
    int length;
};

// The buffer is filled with # signs first, so a text that ends without its own NUL would show
// them. The size must not exceed the 256 bytes of the buffer.
Formatted Ours(size_t size, const char* format, ...)
{
    char buffer[256];
    std::string guard(sizeof buffer, '#');
    guard.copy(buffer, sizeof buffer);
    va_list args;
    va_start(args, format);
    // Size 0 goes with a null buffer, the usual way to ask for the length alone, so the formatter
    // must not touch the pointer then.
    int length = FormatTextList(size ? buffer : nullptr, size, format, args);
    va_end(args);
    return {size ? std::string(buffer) : std::string(), length};
}

Formatted Theirs(size_t size, const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(size ? buffer : nullptr, size, format, args);
    va_end(args);
    return {size ? std::string(buffer) : std::string(), length};
}

// Both formatters on one format and its arguments, for each buffer size.
#define SAME_AS_C_LIBRARY(size, ...)                                     \
    do {                                                                 \
        Formatted ours = Ours(size, __VA_ARGS__);                        \
        Formatted theirs = Theirs(size, __VA_ARGS__);                    \
        CHECK(ours.text == theirs.text);                                 \
        CHECK(ours.length == theirs.length);                             \
    } while (0)

}  // namespace

TEST_CASE("every conversion the programs use formats as the C library formats it")
{
    // 200 holds each text whole, 1 leaves room for the NUL alone and 0 only measures; the returned
    // length must be the same in all three.
    for (size_t size : {(size_t)200, (size_t)1, (size_t)0}) {
        CAPTURE(size);
        // Texts.
        SAME_AS_C_LIBRARY(size, "%s\\%s.log", "C:\\Program Files\\Game", "Game");
        SAME_AS_C_LIBRARY(size, "[%8s|%-8s|%.3s|%8.2s|%-6.1s]", "abc", "abc", "abcdef", "abcdef", "xyz");
        // A negative width given by argument means left alignment, so -5 with "q" gives "q" and
        // four spaces.
        SAME_AS_C_LIBRARY(size, "[%*s|%-*s|%.*s|%*s]", 6, "ab", 6, "ab", 2, "abcd", -5, "q");
        SAME_AS_C_LIBRARY(size, "[%s]", "");
        SAME_AS_C_LIBRARY(size, "[%.0s]", "hidden");
        // Bytes above 0x7F, and a backslash byte behind one, must pass through unchanged.
        SAME_AS_C_LIBRARY(size, "\xe3\x83\x86%s\x5c", "\x95\x5c");
        // Signed numbers: signs, widths, zeros, precision, the extremes.
        SAME_AS_C_LIBRARY(size, "%d %d %d %i", 0, 42, -42, 7);
        // INT_MIN has no positive counterpart in an int, so a formatter that simply negates the
        // number would fail on it.
        SAME_AS_C_LIBRARY(size, "%d %d", INT_MAX, INT_MIN);
        SAME_AS_C_LIBRARY(size, "[%5d|%-5d|%05d|%+d|%+d|% d|% d|%+05d]", -42, 42, -42, 42, -42, 42, -42, 7);
        // A precision switches off zero padding, so %08.3d of 7 gives five spaces and "007". A
        // zero with precision 0 prints no digit at all, which leaves %5.0d as five spaces.
        SAME_AS_C_LIBRARY(size, "[%.3d|%8.3d|%-8.3d|%08.3d|%.0d|%5.0d|%.0d]", 7, -7, 7, 7, 0, 0, 1);
        SAME_AS_C_LIBRARY(size, "[%*d|%-*d|%.*d]", 6, 12, 6, 12, 4, 12);
        SAME_AS_C_LIBRARY(size, "%ld %ld %hd", 123456789L, LONG_MIN, 77);
        // Unsigned numbers in decimal, hex and octal.
        SAME_AS_C_LIBRARY(size, "%u %u %u", 0u, 4000000000u, UINT_MAX);
        // The # mark adds its prefix to 255 but not to 0, which prints as a plain "0".
        SAME_AS_C_LIBRARY(size, "%x %X %08x %08X %#x %#X %#x", 0xbeefu, 0xbeefu, 0x1au, 0xABCDEF12u, 255u, 255u, 0u);
        SAME_AS_C_LIBRARY(size, "%08X%08X", 0x01D5A3B2u, 0x9C4E0F10u);
        // In octal the mark adds one leading zero: 8 gives "010", while 0 stays "0".
        SAME_AS_C_LIBRARY(size, "[%o|%#o|%#o|%5o|%-5x|%lx|%lu]", 8u, 8u, 0u, 64u, 10u, 0xFFFFFFFFul, 4294967295ul);
        SAME_AS_C_LIBRARY(size, "%u.%d MB free disk space", 1234u, 5);
        // The width is a minimum: 123456 is printed whole in a field of 3.
        SAME_AS_C_LIBRARY(size, "[%.5u|%-7.2x|%3u]", 42u, 0xAu, 123456u);
        // Characters and the percent sign.
        SAME_AS_C_LIBRARY(size, "uninst_%c.dat [%3c|%-3c] %u%%", 'e', 'x', 'y', 75u);
        // Where char is signed this character arrives as a negative int, and it must still print
        // as the one byte 0xE9.
        SAME_AS_C_LIBRARY(size, "100%% %%d %c", '\xe9');
        // Text only.
        SAME_AS_C_LIBRARY(size, "no conversion at all");
        SAME_AS_C_LIBRARY(size, "");
    }
}

TEST_CASE("a text that does not fit is cut with its NUL, and the whole length is returned")
{
    const char* format = "%s=%d (%08x)";
    // The whole text, "szCPUSpeedReq=-90 (00c0ffee)", has 28 characters, so every size here cuts
    // it. The cut moves through the name, the number and the hex digits: size 16 keeps 15
    // characters and ends right after the minus sign.
    for (size_t size = 0; size <= 24; ++size) {
        CAPTURE(size);
        SAME_AS_C_LIBRARY(size, format, "szCPUSpeedReq", -90, 0xC0FFEEu);
    }
    // Nothing is written past the buffer, not even the NUL when the size is 0.
    char buffer[8] = "XXXXXXX";
    CHECK(FormatText(buffer, 0, "%s", "abc") == 3);
    CHECK(std::string(buffer) == "XXXXXXX");
    // Size 4 leaves room for three characters and the NUL, while the result is still the full 6.
    CHECK(FormatText(buffer, 4, "%s", "abcdef") == 6);
    CHECK(std::string(buffer) == "abc");
    CHECK(buffer[4] == 'X');
}

TEST_CASE("a null text prints as the C library prints it, and a stray percent sign stays")
{
    char buffer[64];
    // The expected text is written out here and below, because the C standard does not define
    // these formats. The cast gives the variable argument the pointer type that %s reads.
    FormatText(buffer, sizeof buffer, "[%s]", (const char*)nullptr);
    CHECK(std::string(buffer) == "[(null)]");
    CHECK(FormatText(buffer, sizeof buffer, "50%") == 3);
    CHECK(std::string(buffer) == "50%");
    // An unknown conversion is copied as it stands, with its width, and takes no argument.
    CHECK(FormatText(buffer, sizeof buffer, "%q|%5k") == 6);
    CHECK(std::string(buffer) == "%q|%5k");
}
