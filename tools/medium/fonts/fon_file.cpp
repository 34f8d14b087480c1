/*
 * Walks the resource table of a 16-bit executable and turns its FONT resources into FonFace
 * records. ReadFonFile goes from the MZ header to the NE header and on to the table, cuts out each
 * font's bytes and hands them to ReadFace. U16 and U32 give 0 past the end of the data, which also
 * lets a truncated table end the walk.
 */
#include "fon_file.h"

#include <fstream>
#include <sstream>

namespace {

// The table marks a numeric type with its high bit: 0x8000 together with 8, FONT.
enum { RT_FONT_TYPE = 0x8008 };

unsigned U16(const std::string& b, size_t at)
{
    return at + 2 <= b.size() ? (unsigned)(unsigned char)b[at] | (unsigned)(unsigned char)b[at + 1] << 8 : 0;
}

unsigned U32(const std::string& b, size_t at)
{
    return U16(b, at) | U16(b, at + 2) << 16;
}

bool ReadFace(const std::string& f, FonFace* face)
{
    unsigned version = U16(f, 0);
    if ((version != 0x200 && version != 0x300) || f.size() < 0x76) return false;
    face->points = (int)U16(f, 0x44);
    face->internalLeading = (int)U16(f, 0x4C);
    face->pixelHeight = (int)U16(f, 0x58);
    face->averageWidth = (int)U16(f, 0x5B);
    unsigned first = (unsigned char)f[0x5F], last = (unsigned char)f[0x60];
    unsigned defaultChar = first + (unsigned char)f[0x61];
    size_t table = version == 0x200 ? 0x76 : 0x94, entry = version == 0x200 ? 4 : 6;
    if (last < first || table + (last - first + 1) * entry > f.size()) return false;
    for (unsigned c = 0; c < 256; ++c) {
        unsigned shown = c >= first && c <= last ? c : defaultChar;
        // A default character outside the range would index beyond the part of the table checked
        // above, so the first character stands in.
        if (shown < first || shown > last) shown = first;
        face->widths[c] = (int)U16(f, table + (shown - first) * entry);
    }
    size_t nameAt = U32(f, 0x69);
    for (size_t i = nameAt; i < f.size() && f[i]; ++i) face->name += f[i];
    return true;
}

}  // namespace

bool ReadFonFile(const std::string& path, std::vector<FonFace>* faces, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string b = s.str();
    if (!in || b.size() < 0x40 || b[0] != 'M' || b[1] != 'Z') {
        *error = "not found or not a font file";
        return false;
    }
    size_t ne = U32(b, 0x3C);
    if (ne + 0x40 > b.size() || b[ne] != 'N' || b[ne + 1] != 'E') {
        *error = "no 16-bit executable header";
        return false;
    }
    size_t at = ne + U16(b, ne + 0x24);
    unsigned shift = U16(b, at);
    at += 2;
    for (;;) {
        unsigned type = U16(b, at), count = U16(b, at + 2);
        at += 8;
        if (type == 0 || at > b.size()) break;
        for (unsigned i = 0; i < count; ++i, at += 12) {
            if (type != RT_FONT_TYPE) continue;
            // Both numbers count units of 1 << shift bytes: with a shift of 4, a stored 0x20 means
            // byte 512.
            size_t offset = (size_t)U16(b, at) << shift, length = (size_t)U16(b, at + 2) << shift;
            if (offset >= b.size()) continue;
            FonFace face;
            if (ReadFace(b.substr(offset, length), &face)) faces->push_back(face);
        }
    }
    if (faces->empty()) *error = "holds no font faces";
    return !faces->empty();
}
