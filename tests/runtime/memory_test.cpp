// The heap blocks and the compiler support's byte functions (built here under other names)
// against the C library's.
#include <doctest/doctest.h>
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>

#include "runtime/memory.h"

extern "C" {
// C linkage carries no parameter types, so a signature here that differs from the definition would
// still link. Keep these four in step with it by hand.
void* SupportCopy(void* to, const void* from, size_t count);
void* SupportMove(void* to, const void* from, size_t count);
void* SupportFill(void* to, int byte, size_t count);
int SupportCompare(const void* a, const void* b, size_t count);
}

namespace {

// The C library promises only the sign of a comparison, so results are reduced to -1, 0 or 1
// before they are matched.
int Sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

std::string Pattern(size_t size)
{
    std::string bytes(size, 0);
    // The step of 7 is odd, so all 256 byte values occur before the pattern repeats: 3, 10, 17 and
    // so on, with a zero byte at index 219.
    for (size_t i = 0; i < size; ++i) bytes[i] = (char)(i * 7 + 3);
    return bytes;
}

}  // namespace

TEST_CASE("blocks keep their bytes when resized, zeroed blocks are zero, an overflowing count gives none")
{
    char* block = (char*)AllocateBlock(100);
    REQUIRE(block);
    std::string bytes = Pattern(100);
    CopyBytes(block, bytes.data(), 100);
    // The block may move, so only the returned pointer counts from here on.
    block = (char*)ResizeBlock(block, 100000);
    REQUIRE(block);
    CHECK(std::string(block, 100) == bytes);
    block = (char*)ResizeBlock(block, 10);
    REQUIRE(block);
    CHECK(std::string(block, 10) == bytes.substr(0, 10));
    FreeBlock(block);

    char* fresh = (char*)ResizeBlock(nullptr, 16);   // a null block is allocated anew
    REQUIRE(fresh);
    FreeBlock(fresh);

    unsigned char* zeroed = (unsigned char*)AllocateZeroedBlock(1000, 3);
    REQUIRE(zeroed);
    size_t nonZero = 0;
    for (size_t i = 0; i < 3000; ++i) nonZero += zeroed[i] != 0;
    CHECK(nonZero == 0);
    FreeBlock(zeroed);

    // The product wraps round to SIZE_MAX / 2 - 2, so the multiplication itself has to be checked.
    CHECK(AllocateZeroedBlock(SIZE_MAX / 2, 3) == nullptr);
    CHECK(AllocateBlock(SIZE_MAX - 64) == nullptr);
    FreeBlock(nullptr);
}

TEST_CASE("the byte functions and the compiler support answer as the C library does")
{
    std::string source = Pattern(300);
    for (size_t count : {0u, 1u, 3u, 4u, 5u, 64u, 299u}) {
        CAPTURE(count);
        // The dots show stray writes: whole strings are compared, so a byte changed before or
        // after the copied range fails too.
        std::string ours(300, '.'), theirs(300, '.'), support(300, '.');
        CopyBytes(&ours[1], source.data(), count);
        memcpy(&theirs[1], source.data(), count);
        CHECK(SupportCopy(&support[1], source.data(), count) == &support[1]);
        CHECK(ours == theirs);
        CHECK(support == theirs);

        FillBytes(&ours[2], 0xA5, count);
        memset(&theirs[2], 0xA5, count);
        CHECK(SupportFill(&support[2], 0xA5, count) == &support[2]);
        CHECK(ours == theirs);
        CHECK(support == theirs);
    }
    // Overlapping moves, both ways.
    for (int shift : {-5, -1, 1, 5, 40}) {
        CAPTURE(shift);
        std::string ours = source, theirs = source, support = source;
        char* o = &ours[50];
        char* t = &theirs[50];
        char* s = &support[50];
        // Bytes 50 to 149 move. With shift 1 a plain ascending copy would repeat byte 50 all
        // along; with -1 a descending one would spoil the source likewise.
        MoveBytes(o + shift, o, 100);
        memmove(t + shift, t, 100);
        CHECK(SupportMove(s + shift, s, 100) == s + shift);
        CHECK(ours == theirs);
        CHECK(support == theirs);
    }
    // Comparisons: the first differing byte decides, taken unsigned.
    const char* pairs[][2] = {{"abc", "abd"}, {"abd", "abc"}, {"abc", "abc"}, {"\x80", "\x7f"}, {"\x01", "\xff"}, {"", ""}};
    for (auto& pair : pairs) {
        for (size_t count : {0u, 1u, 3u}) {
            // Stops at the end of the first text. The second must be at least as long, or the
            // comparison reads past it.
            size_t n = count < strlen(pair[0]) ? count : strlen(pair[0]);
            CAPTURE(pair[0]);
            CAPTURE(count);
            CHECK(Sign(CompareBytes(pair[0], pair[1], n)) == Sign(memcmp(pair[0], pair[1], n)));
            CHECK(Sign(SupportCompare(pair[0], pair[1], n)) == Sign(memcmp(pair[0], pair[1], n)));
        }
    }
    // The g ends the hex escape, as it is no hex digit. With the closing NUL the array has 10
    // bytes.
    const char block[] = "abc\0def\x95g";
    // 0x195 is cut to the byte 0x95 and found at index 7; z is nowhere.
    for (int byte : {(int)'a', (int)'c', 0, (int)'f', 0x95, (int)'z', 0x195}) {
        CAPTURE(byte);
        // The counts fall on both sides of a match: c at index 2 is missed with 2 and found with
        // 5, and f at index 6 lies beyond the inner NUL.
        for (size_t count : {0u, 2u, 5u, sizeof block}) CHECK(FindByte(block, byte, count) == memchr(block, byte, count));
    }
}
