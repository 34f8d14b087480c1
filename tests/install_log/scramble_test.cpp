// Signatures and the offset-keyed scrambling of log bodies.
#include <doctest/doctest.h>
#include <windows.h>
#include <string.h>
#include <string>

#include "install_log.h"

namespace {

// g^(n mod (p-1)) mod p by square-and-multiply, the slow way.
unsigned char SlowKeyByte(unsigned offset)
{
    // Both factors are below p = 4093 when multiplied, so each product is far inside 64 bits.
    unsigned long long result = 1, base = LOG_KEY_BASE;
    // The powers of g repeat after p-1 = 4092 exponents, so offset 4093 becomes exponent 1 and
    // gives 139 again.
    unsigned e = offset % (LOG_KEY_PRIME - 1);
    // Offset 3 is binary 11: the first pass sets result to 139 and base to 139^2 mod 4093 = 2949,
    // the second sets result to 139 * 2949 mod 4093 = 611.
    while (e) {
        if (e & 1) result = result * base % LOG_KEY_PRIME;
        base = base * base % LOG_KEY_PRIME;
        e >>= 1;
    }
    // Cutting to the low byte has to wait until the end, because the products need the full
    // residue: 611 is 0x263 and gives 0x63.
    return (unsigned char)(result & 0xFF);
}

std::string Sample(size_t length)
{
    std::string s;
    for (size_t i = 0; i < length; ++i) s += (char)("01bda4e7c5d96000:delete::\"c:\\\\x\"\r\n"[i % 36]);
    return s;
}

const unsigned kPeriod = LOG_KEY_PRIME - 1;

}  // namespace

TEST_CASE("key bytes follow g^(n mod (p-1)) mod p")
{
    // The loop covers 3 * 4092 + 100 = 12376 offsets, so the exponent wraps to 0 three times on
    // the way.
    for (unsigned n = 0; n < 3 * kPeriod + 100; ++n) {
        CAPTURE(n);
        REQUIRE(LogKeyByte(n) == SlowKeyByte(n));
    }
    // 2147483647 and 2147483648 lie on both sides of the sign bit, where a signed remainder would
    // go negative. The last entry is 4092012275, which still fits 32 bits and reduces to 4091, the
    // last exponent before the wrap.
    const unsigned distant[] = { 1000000000u, 2147483647u, 2147483648u, 4000000000u, 0xFFFFFFFFu,
                             kPeriod * 1000003u - 1 };
    for (unsigned n : distant) {
        CAPTURE(n);
        CHECK(LogKeyByte(n) == SlowKeyByte(n));
    }
    // The first key bytes written by hand: g^0 = 1, g^1 = 139 (0x8b), g^2 = 19321 mod 4093 = 2949
    // (0xb85 -> 0x85), g^3 = 2949 * 139 mod 4093 = 409911 mod 4093 = 611 (0x263 -> 0x63).
    CHECK(LogKeyByte(0) == 0x01);
    CHECK(LogKeyByte(1) == 0x8b);
    CHECK(LogKeyByte(2) == 0x85);
    CHECK(LogKeyByte(3) == 0x63);
    CHECK(LogKeyByte(kPeriod + 1) == 0x8b);
}

TEST_CASE("the key's low byte takes many values")
{
    // A value is counted before it is marked, so repeats add nothing, and 256 means that every
    // byte value occurs within one period.
    bool seen[256] = {};
    int distinct = 0;
    for (unsigned n = 0; n < kPeriod; ++n) {
        if (!seen[LogKeyByte(n)]) ++distinct;
        seen[LogKeyByte(n)] = true;
    }
    CHECK(distinct == 256);
}

TEST_CASE("scrambling round trips at any offset")
{
    struct Case {
        unsigned offset;
        size_t length;
    };
    // Offset 13 is where the body starts, right after the signature. At kPeriod - 5 the ten bytes
    // use exponents 4087 to 4091 and then 0 to 4.
    const Case cases[] = {
        { 13, 1 },
        { 13, 200 },
        { 0, 3 * kPeriod + 7 },
        { kPeriod - 5, 10 },                // across the first period boundary
        { 2 * kPeriod - 1, 2 },
        { 1000 * kPeriod - 3, 7 },
        { 0xFFFFF000u, 100 },
    };
    for (const Case& c : cases) {
        CAPTURE(c.offset);
        CAPTURE(c.length);
        std::string original = Sample(c.length);
        std::string bytes = original;
        ScrambleLogBytes(LOG_TYPE_SCRAMBLED, &bytes[0], c.offset, (unsigned)c.length);
        // Each byte is compared with the slow key as well, because a function that changed nothing
        // would also pass the round trip.
        for (size_t i = 0; i < c.length; ++i) {
            CAPTURE(i);
            REQUIRE((unsigned char)bytes[i] == ((unsigned char)original[i] ^ SlowKeyByte(c.offset + (unsigned)i)));
        }
        // XOR with the same key bytes a second time restores the text, so one function both
        // scrambles and unscrambles.
        ScrambleLogBytes(LOG_TYPE_SCRAMBLED, &bytes[0], c.offset, (unsigned)c.length);
        CHECK(bytes == original);
    }
}

TEST_CASE("a stretch can be unscrambled alone when its offset is known")
{
    std::string original = Sample(9000);
    std::string whole = original;
    ScrambleLogBytes(LOG_TYPE_SCRAMBLED, &whole[0], 13, (unsigned)whole.size());
    // Cut 4079 starts at file offset 4092 and cut 8171 at 8184, both exact multiples of the period
    // where the exponent is 0 again. Cut 8999 leaves a single byte.
    const size_t cuts[] = { 0, 1, 4078, 4079, 4080, 8171, 8999 };
    for (size_t cut : cuts) {
        CAPTURE(cut);
        std::string tail = whole.substr(cut);
        // The key goes by the position in the file, so the tail needs 13 plus its cut. Starting
        // over at 13 would apply the key bytes of the body's beginning.
        ScrambleLogBytes(LOG_TYPE_SCRAMBLED, &tail[0], 13 + (unsigned)cut, (unsigned)tail.size());
        CHECK(tail == original.substr(cut));
    }
}

TEST_CASE("unscrambling with another offset gives other bytes")
{
    std::string original = Sample(64);
    std::string bytes = original;
    ScrambleLogBytes(LOG_TYPE_SCRAMBLED, &bytes[0], 13, 64);
    // Besides the direct neighbours there is an offset half a period away (2046 bytes), where a
    // key that repeated twice per period would wrongly give the text back.
    const unsigned others[] = { 12, 14, 15, 13 + 255, 13 + kPeriod / 2 };
    for (unsigned other : others) {
        CAPTURE(other);
        std::string wrong = bytes;
        ScrambleLogBytes(LOG_TYPE_SCRAMBLED, &wrong[0], other, 64);
        CHECK(wrong != original);
    }
    // One byte at offset 13 comes back with offset 13.
    char one = 'x';
    ScrambleLogBytes(LOG_TYPE_SCRAMBLED, &one, 13, 1);
    // A key byte of 0 would leave the character as it is, so this also requires a nonzero key byte
    // at offset 13.
    CHECK(one != 'x');
    ScrambleLogBytes(LOG_TYPE_SCRAMBLED, &one, 13, 1);
    CHECK(one == 'x');
}

TEST_CASE("only type 2 is scrambled")
{
    // Unknown types such as 3 and -1 leave the bytes alone just as the plain type does.
    const int types[] = { LOG_TYPE_NONE, LOG_TYPE_PLAIN, 3, -1 };
    for (int type : types) {
        CAPTURE(type);
        std::string bytes = Sample(50);
        ScrambleLogBytes(type, &bytes[0], 13, 50);
        CHECK(bytes == Sample(50));
    }
}

TEST_CASE("signatures")
{
    struct Case {
        const char* text;
        int type;
    };
    // Several near misses differ only in the thirteenth character, which a comparison one
    // character short would accept.
    const Case cases[] = {
        { "vexouninstall", LOG_TYPE_SCRAMBLED },
        { "VEXOUNINSTALL", LOG_TYPE_SCRAMBLED },
        { "VexoUnInstalL", LOG_TYPE_SCRAMBLED },
        { "vexouninstall and more", LOG_TYPE_SCRAMBLED },   // 13 characters are compared
        { "vexo plimtank", LOG_TYPE_PLAIN },
        { "VEXO PLIMTANK", LOG_TYPE_PLAIN },
        { "vexouninstalX", LOG_TYPE_NONE },
        { "vexouninstal@", LOG_TYPE_NONE },    // '@' is just below 'A'
        { "vexouninstal`", LOG_TYPE_NONE },    // '`' is just below 'a'
        { "vexouninstal\x01", LOG_TYPE_NONE },
        { "vexouninstal", LOG_TYPE_NONE },     // shorter than 13
        { "vexo", LOG_TYPE_NONE },
        { "", LOG_TYPE_NONE },
        { "vexo_plimtank", LOG_TYPE_NONE },
    };
    for (const Case& c : cases) {
        CAPTURE(c.text);
        CHECK(LogTypeOfSignature(c.text) == c.type);
    }
    CHECK(LogTypeOfSignature(nullptr) == LOG_TYPE_NONE);

    CHECK(std::string(LogSignatureOfType(LOG_TYPE_PLAIN)) == "vexo plimtank");
    CHECK(std::string(LogSignatureOfType(LOG_TYPE_SCRAMBLED)) == "vexouninstall");
    // Types without a signature give an empty string and not a null pointer, from which a
    // std::string could not be built.
    CHECK(std::string(LogSignatureOfType(LOG_TYPE_NONE)).empty());
    CHECK(std::string(LogSignatureOfType(3)).empty());
    CHECK(strlen(LogSignatureOfType(LOG_TYPE_SCRAMBLED)) == LOG_SIGNATURE_LENGTH);
}
