/*
 * EncodePng filters the rows of an RGB image into one byte string and passes it to Zlib, which
 * puts a two-byte header before Deflate's output and an Adler-32 after it. Chunk then frames each
 * part with its length and CRC. Deflate sends literals through PutSymbol and repeats through
 * PutMatch, and both write into one BitWriter. Everything is built in memory, in strings used as
 * plain byte buffers.
 */
#include "png_file.h"

#include <vector>

namespace {

// Highest byte first, so 0x01020304 comes out as 01 02 03 04. PNG fields and the zlib checksum
// both use this order, the opposite of BitWriter's.
void Put32(std::string& out, uint32_t v)
{
    out += (char)(v >> 24);
    out += (char)(v >> 16 & 0xFF);
    out += (char)(v >> 8 & 0xFF);
    out += (char)(v & 0xFF);
}

void Chunk(std::string& out, const char* type, const std::string& data)
{
    // The length counts the data alone, while the CRC also covers the four type letters, which is
    // why the two are joined first. `type` must therefore have at least four characters.
    Put32(out, (uint32_t)data.size());
    std::string typed = std::string(type, 4) + data;
    out += typed;
    Put32(out, Crc32(reinterpret_cast<const unsigned char*>(typed.data()), typed.size()));
}

// Deflate's bit stream: values go in from the lowest bit, Huffman codes from their highest.
struct BitWriter {
    std::string out;
    uint32_t buffer = 0;
    int count = 0;

    void Put(uint32_t value, int bits)
    {
        // At most 7 bits are left over from earlier calls, so the short values written here fit
        // the 32-bit buffer. A value must have no bits set above `bits`, or they would spill into
        // the next one.
        buffer |= value << count;
        count += bits;
        while (count >= 8) {
            out += (char)(buffer & 0xFF);
            buffer >>= 8;
            count -= 8;
        }
    }
    void PutCode(uint32_t code, int bits)
    {
        uint32_t reversed = 0;
        // Bit i moves to place bits - 1 - i: the 5-bit code 00001 becomes 10000, so that Put,
        // which starts at the lowest bit, sends the code's highest bit first.
        for (int i = 0; i < bits; ++i) reversed |= (code >> i & 1) << (bits - 1 - i);
        Put(reversed, bits);
    }
    void Flush()
    {
        // The last partial byte is filled up with zero bits; when the bits end on a byte boundary,
        // none is added.
        if (count) out += (char)(buffer & 0xFF);
        buffer = 0;
        count = 0;
    }
};

// Entry l belongs to symbol 257 + l and is the shortest length it stands for; the extra bits add
// the rest. Entry 8 has base 11 and one extra bit, so it covers 11 and 12.
const int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const int kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,    65,    97,    129,
                               193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// A literal, length or end symbol in the fixed literal/length code.
void PutSymbol(BitWriter& bits, int symbol)
{
    // Each range has its own code length and first code. The letter A (65) becomes 0x30 + 65 =
    // 0x71 in 8 bits, and the end symbol 256 becomes seven zero bits.
    if (symbol < 144) bits.PutCode(0x30 + symbol, 8);
    else if (symbol < 256) bits.PutCode(0x190 + symbol - 144, 9);
    else if (symbol < 280) bits.PutCode(symbol - 256, 7);
    else bits.PutCode(0xC0 + symbol - 280, 8);
}

void PutMatch(BitWriter& bits, int length, int distance)
{
    // The search runs down from the largest base and needs a length of at least 3 to stop. Length
    // 20 stops at base 19 (entry 12), giving symbol 269 and the value 1 in two extra bits.
    int l = 28;
    while (kLengthBase[l] > length) --l;
    PutSymbol(bits, 257 + l);
    bits.Put(length - kLengthBase[l], kLengthExtra[l]);
    int d = 29;
    while (kDistanceBase[d] > distance) --d;
    // The distance code is a Huffman code and goes through PutCode, its extra bits through Put.
    // Distance 100 gives code 13 (base 97) and the value 3 in five extra bits.
    bits.PutCode(d, 5);
    bits.Put(distance - kDistanceBase[d], kDistanceExtra[d]);
}

// One deflate block with the fixed codes; repeats are found through chains of earlier
// positions with the same three bytes, within the 32 KiB window.
std::string Deflate(const std::string& raw)
{
    const int WINDOW = 32768, MIN_MATCH = 3, MAX_MATCH = 258, CHAIN = 48, HASH_SIZE = 1 << 15;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(raw.data());
    int size = (int)raw.size();
    // `head` holds the latest position for each hash, and `previous` links a position to the one
    // before it with the same hash. -1 ends a chain. `previous` is a ring, so its memory stays
    // fixed however long the input is.
    std::vector<int> head(HASH_SIZE, -1), previous(WINDOW, -1);
    auto hashAt = [data](int at) { return ((data[at] << 10) ^ (data[at + 1] << 5) ^ data[at + 2]) & (HASH_SIZE - 1); };
    auto insert = [&](int at) {
        // The hash reads three bytes, so the last two positions of the input are not entered.
        if (at + MIN_MATCH > size) return;
        int h = hashAt(at);
        previous[at % WINDOW] = head[h];
        head[h] = at;
    };

    BitWriter bits;
    bits.Put(1, 1);   // BFINAL
    bits.Put(1, 2);   // BTYPE 01: fixed codes
    int at = 0;
    while (at < size) {
        int bestLength = 0, bestDistance = 0;
        if (at + MIN_MATCH <= size) {
            int limit = size - at < MAX_MATCH ? size - at : MAX_MATCH;
            int candidate = head[hashAt(at)];
            // Candidates run from the nearest to the farthest. A distance beyond the window has no
            // code, and CHAIN bounds the time spent on data with many equal hashes.
            for (int tries = 0; candidate >= 0 && at - candidate <= WINDOW && tries < CHAIN; ++tries) {
                // Different bytes can share a hash, so the match is always compared from its first
                // byte. It may run past `at` into itself: "aaaa" becomes one literal and a match
                // of length 3 at distance 1.
                int length = 0;
                while (length < limit && data[candidate + length] == data[at + length]) ++length;
                // Only a longer match replaces the best one, so among equals the nearest stays,
                // which never needs more distance bits.
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = at - candidate;
                    if (length == limit) break;
                }
                int next = previous[candidate % WINDOW];
                if (next >= candidate) break;   // the slot was reused by a later position
                candidate = next;
            }
        }
        if (bestLength >= MIN_MATCH) {
            PutMatch(bits, bestLength, bestDistance);
            // Positions inside the match are entered too, so that later repeats can start at them.
            for (int i = 0; i < bestLength; ++i) insert(at + i);
            at += bestLength;
        } else {
            PutSymbol(bits, data[at]);
            insert(at);
            ++at;
        }
    }
    // The end symbol is needed even for empty input, and Flush must follow it or its last bits
    // would stay in the buffer.
    PutSymbol(bits, 256);
    bits.Flush();
    return bits.out;
}

std::string Zlib(const std::string& raw)
{
    std::string out;
    out += (char)0x78;   // deflate, 32 KiB window
    out += (char)0x9C;   // no preset dictionary, default level; (0x789C % 31 == 0)
    out += Deflate(raw);
    Put32(out, Adler32(reinterpret_cast<const unsigned char*>(raw.data()), raw.size()));
    return out;
}

int Paeth(int left, int up, int upLeft)
{
    // The neighbour closest to left + up - upLeft wins, with ties going to left, then up, as a PNG
    // reader does. For 10, 20 and 12 the estimate is 18, the differences are 8, 2 and 6, and up
    // (20) is returned.
    int p = left + up - upLeft;
    int pa = p > left ? p - left : left - p, pb = p > up ? p - up : up - p, pc = p > upLeft ? p - upLeft : upLeft - p;
    if (pa <= pb && pa <= pc) return left;
    return pb <= pc ? up : upLeft;
}

// A row filtered with one of the five filters (0 none, 1 sub, 2 up, 3 average, 4 Paeth).
void FilterRow(int type, const unsigned char* row, const unsigned char* above, int bytes, unsigned char* out)
{
    for (int i = 0; i < bytes; ++i) {
        // Three bytes back is the same colour of the pixel to the left. Neighbours outside the
        // image count as 0.
        int left = i >= 3 ? row[i - 3] : 0, up = above ? above[i] : 0, upLeft = above && i >= 3 ? above[i - 3] : 0;
        int predicted = type == 1 ? left : type == 2 ? up : type == 3 ? (left + up) / 2 : type == 4 ? Paeth(left, up, upLeft) : 0;
        // The difference wraps modulo 256, so 5 - 10 is stored as 251; a reader gets 5 back by
        // adding with the same wrap.
        out[i] = (unsigned char)(row[i] - predicted);
    }
}

}  // namespace

uint32_t Crc32(const unsigned char* bytes, size_t count)
{
    static uint32_t table[256];
    // Entry 0 is zero even in a filled table, so entry 1 tells whether it has been built.
    if (!table[1]) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

uint32_t Adler32(const unsigned char* bytes, size_t count)
{
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < count; ++i) {
        // Both sums stay below 65521 and so fit 16 bits each, which lets them be packed into one
        // value. Empty input gives 1.
        a = (a + bytes[i]) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

std::string EncodePng(int width, int height, const unsigned char* rgb)
{
    // Each row with the filter whose output is smallest as signed bytes: the usual choice,
    // since small values repeat more.
    int bytes = width * 3;
    std::string raw;
    raw.reserve((size_t)height * (bytes + 1));
    std::vector<unsigned char> best(bytes), trial(bytes);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = rgb + (size_t)y * bytes;
        const unsigned char* above = y ? row - bytes : nullptr;
        long bestSum = -1;
        int bestType = 0;
        for (int type = 0; type < 5; ++type) {
            FilterRow(type, row, above, bytes, trial.data());
            long sum = 0;
            // A byte counts by its distance from zero as a signed value: 251 counts as 5. On a tie
            // the lower filter number stays.
            for (int i = 0; i < bytes; ++i) sum += trial[i] < 128 ? trial[i] : 256 - trial[i];
            if (bestSum < 0 || sum < bestSum) {
                bestSum = sum;
                bestType = type;
                // Swapping keeps the winning row without a copy; the next filter overwrites all of
                // `trial`.
                best.swap(trial);
            }
        }
        // The filter number goes before its row, since a reader needs it to undo the filter.
        raw += (char)bestType;
        raw.append(reinterpret_cast<const char*>(best.data()), bytes);
    }
    std::string header;
    Put32(header, (uint32_t)width);
    Put32(header, (uint32_t)height);
    header += (char)8;   // bits per sample
    header += (char)2;   // colour type: RGB
    header += std::string(3, '\0');   // deflate, adaptive filtering, no interlace
    std::string png = "\x89PNG\r\n\x1A\n";
    // IHDR must come first and IEND last.
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", Zlib(raw));
    Chunk(png, "IEND", std::string());
    return png;
}
