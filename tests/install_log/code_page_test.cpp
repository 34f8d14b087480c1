// Records on both kinds of code page. 0x95 0x5C is one character in code page 932 (its trail
// byte equals a backslash) but a bullet and a backslash in code page 1252; 0x83 0x41 is one
// katakana character in 932 whose trail byte equals "A". The test program runs under both code
// pages and each run checks its own column.
#include <doctest/doctest.h>
#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#include "install_log.h"
#include "log_text.h"

namespace {

enum Operation { ESCAPE, UNESCAPE, NORMALISE };

struct TextCase {
    Operation operation;
    const char* text;
    const char* singleByte;
    const char* doubleByte;
};

const TextCase kTexts[] = {
    { ESCAPE, "a\x95\\b", "a\x95\\\\b", "a\x95\\b" },
    { ESCAPE, "C:\\\x95\\.txt", "C:\\\\\x95\\\\.txt", "C:\\\\\x95\\.txt" },
    { UNESCAPE, "\x95\\\"x", "\x95\"x", "\x95\\\"x" },
    { UNESCAPE, "\\\x95\\x", "\x95x", "\x95\\x" },   // an escaped double-byte character stays whole
    { NORMALISE, "T:\x83\x41", "t:\x83" "a", "t:\x83\x41" },
    // In 1252 the backslash escapes the middle quote, so "AB" stays protected; in 932 that
    // quote ends the protected stretch and "AB" is outside.
    { NORMALISE, "T::!\"\x95\\\"AB\"", "t::!\"\x95\\\"AB\"", "t::!\"\x95\\\"ab\"" },
    // A lead byte before "!" pairs with nothing in 932 either, so "AB" stays protected.
    { NORMALISE, "X::\x81!\"AB\"", "x::\x81!\"AB\"", "x::\x81!\"AB\"" },
    // 0x85 0x41 stands for no character in 932: it stays, and so the path stays the same path.
    { NORMALISE, "T:Delete::\"C:\\\\A\\\\\x85\x41\"", "t:delete::\"c:\\\\a\\\\\x85" "a\"",
      "t:delete::\"c:\\\\a\\\\\x85\x41\"" },
};

std::string Apply(Operation operation, const char* text)
{
    char buffer[LOG_ESCAPED_CAPACITY];
    strcpy(buffer, text);
    if (operation == ESCAPE) {
        REQUIRE(EscapeText(buffer) == 1);
        return buffer;
    }
    if (operation == UNESCAPE) {
        UnescapeText(buffer);
        return buffer;
    }
    return logtext::Normalised(text);
}

enum Scan { FIELD_2, UNESCAPED_QUOTE, COLON_OUTSIDE, KIND };

struct ScanCase {
    Scan scan;
    const char* text;
    int singleByte;   // offset, -1 for null, or the kind
    int doubleByte;
};

const ScanCase kScans[] = {
    { FIELD_2, "\x95\\:x", -1, 3 },
    { UNESCAPED_QUOTE, "\x95\\\"x", -1, 2 },
    { COLON_OUTSIDE, "\"\x95\\\":x", -1, 4 },
    { KIND, "t\x95\\:delete::\"x\"", RECORD_NONE, RECORD_DELETE },
};

int RunScan(Scan scan, const char* text)
{
    const char* r = nullptr;
    switch (scan) {
    case FIELD_2: r = FieldStart(text, 2); break;
    case UNESCAPED_QUOTE: r = FindUnescaped(text, '"'); break;
    case COLON_OUTSIDE: r = FindOutsideQuotes(text, ':'); break;
    case KIND: return RecordKind(text);
    }
    return r ? (int)(r - text) : -1;
}

bool DoubleByteRun()
{
    const char* locale = getenv("LC_ALL");
    bool japanese = locale && strncmp(locale, "ja", 2) == 0;
    REQUIRE(GetACP() == (japanese ? 932u : 1252u));
    return japanese;
}

}  // namespace

TEST_CASE("a trail byte is never taken for a backslash, quote or letter")
{
    bool doubleByte = DoubleByteRun();
    for (const TextCase& c : kTexts) {
        CAPTURE(c.operation);
        CAPTURE(c.text);
        CHECK(Apply(c.operation, c.text) == (doubleByte ? c.doubleByte : c.singleByte));
    }
    for (const ScanCase& c : kScans) {
        CAPTURE(c.scan);
        CAPTURE(c.text);
        CHECK(RunScan(c.scan, c.text) == (doubleByte ? c.doubleByte : c.singleByte));
    }
}

TEST_CASE("a line of double-byte characters ends only at a real line end")
{
    DoubleByteRun();
    // A lead byte right before the NUL does not carry the reader past the end.
    const char* stray = "ab\x95";
    CHECK(LineEnd(stray) == stray + 3);
    CHECK(NextLine(stray) == nullptr);
    const char* text = "\x95\\\r\n\x83\x41";
    CHECK(LineEnd(text) == text + 2);
    CHECK(NextLine(text) == text + 4);
    LogRecord* r = ParseLogLine(text, nullptr);
    REQUIRE(r != nullptr);
    CHECK(std::string(r->text) == "\x95\\");
    FreeRecordList(r);
    // A lead byte before a line end takes no trail byte: the line ends there, the next record
    // stays a record of its own and the line end is never turned into a letter.
    const char* lead = "ab\x81\rcd";
    CHECK(LineEnd(lead) == lead + 3);
    CHECK(logtext::Records("\r\nT1:A\x81\rT2:B\x81\nT3:C\x81") ==
          std::vector<std::string>{"t3:c\x81", "t2:b\x81", "t1:a\x81"});
}
