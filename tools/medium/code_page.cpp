/*
 * Converts names between UTF-8 and a Windows code page through iconv, and answers questions about
 * their bytes. FindCodePage yields the CodePage that the other functions expect; IconvName turns
 * its number into iconv's name for it. FromUtf8 has Utf16Length check the text before Convert
 * runs, so malformed UTF-8 is refused by the same rules wherever it is tested.
 */
#include "code_page.h"

#include <iconv.h>
#include <cerrno>
#include <string>

namespace {

// False for an unknown encoding, an invalid or cut-off sequence, or a character the target lacks;
// *out may then hold the part converted so far. Empty input succeeds with empty output.
bool Convert(const char* to, const char* from, const std::string& in, std::string* out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) return false;
    out->clear();
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    bool ok = true;
    while (inLeft > 0) {
        char block[256];
        char* outPtr = block;
        size_t outLeft = sizeof block;
        // iconv moves inPtr and inLeft past what it has converted, so each round continues where
        // the last stopped. E2BIG only means that the 256-byte block is full.
        size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out->append(block, sizeof block - outLeft);
        if (done == (size_t)-1 && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    return ok;
}

std::string IconvName(const CodePage& page)
{
    return "CP" + std::to_string(page.number);
}

}  // namespace

bool FindCodePage(int number, CodePage* page)
{
    static const int known[] = {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
    for (int n : known) {
        if (n != number) continue;
        // Opening a converter once shows whether this host's iconv has the code page; on failure
        // *page is left alone.
        iconv_t cd = iconv_open(("CP" + std::to_string(n)).c_str(), "UTF-8");
        if (cd == (iconv_t)-1) return false;
        iconv_close(cd);
        page->number = n;
        return true;
    }
    return false;
}

bool IsLeadByte(const CodePage& page, unsigned char byte)
{
    switch (page.number) {
    // The gap from 0xA0 to 0xDF is no oversight: 0xA1 to 0xDF are single-byte katakana in code
    // page 932.
    case 932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950: return byte >= 0x81 && byte <= 0xFE;
    default: return false;
    }
}

bool FromUtf8(const CodePage& page, const std::string& utf8, std::string* ansi)
{
    // Needed only as an argument; the length is not used here.
    size_t units;
    return Utf16Length(utf8, &units) && Convert(IconvName(page).c_str(), "UTF-8", utf8, ansi);
}

bool ToUtf8(const CodePage& page, const std::string& ansi, std::string* utf8)
{
    return Convert("UTF-8", IconvName(page).c_str(), ansi, utf8);
}

bool Utf16Length(const std::string& utf8, size_t* units)
{
    size_t count = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const unsigned char* end = p + utf8.size();
    while (p < end) {
        unsigned c = *p;
        int extra;
        // Example: F0 9F 98 80 has extra = 3 and gives 0x1F600, which is at least 0x10000 and so
        // counts as 2 units, a surrogate pair. E2 82 AC gives 0x20AC and counts as 1.
        unsigned value;
        if (c < 0x80) { extra = 0; value = c; }
        else if ((c & 0xE0) == 0xC0) { extra = 1; value = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; value = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; value = c & 0x07; }
        else return false;
        // The character needs extra + 1 bytes; this keeps the loop below from reading past the end
        // of a cut-off text.
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            value = (value << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        static const unsigned smallest[] = {0, 0x80, 0x800, 0x10000};
        // C0 80, for instance, decodes to 0, below the 0x80 that a two-byte form must reach.
        if (value < smallest[extra] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return false;
        count += value >= 0x10000 ? 2 : 1;
        p += extra + 1;
    }
    *units = count;
    return true;
}
