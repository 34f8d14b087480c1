// The ANSI code page of the systems a medium is made for: which bytes of a name start a
// double-byte character, and the conversion of the host's UTF-8 file names into it.
#pragma once
#include <string>

struct CodePage {
    int number;   // 1252, 932, ...
};

// True for the code pages the tool knows (the Windows ANSI code pages the host's iconv
// converts); *page is set then.
bool FindCodePage(int number, CodePage* page);

// True when the byte starts a double-byte character in that code page.
bool IsLeadByte(const CodePage& page, unsigned char byte);

// The name in the code page's bytes; false when the text is not UTF-8 or holds characters
// the code page cannot represent.
bool FromUtf8(const CodePage& page, const std::string& utf8, std::string* ansi);
// The other way, for showing a table's text in a message; false when the bytes are not
// valid in the code page.
bool ToUtf8(const CodePage& page, const std::string& ansi, std::string* utf8);

// True when the text is well-formed UTF-8; *units receives its length in UTF-16 units.
bool Utf16Length(const std::string& utf8, size_t* units);
