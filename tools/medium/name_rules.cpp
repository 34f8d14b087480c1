/*
 * Judges, splits and folds names byte by byte, stepping over double-byte characters so that a
 * trail byte is not taken for a backslash, a letter or a refused character. SplitPath cuts a path
 * into the parts that NameFault can judge one at a time. FoldCase gives the form in which two
 * names are to be compared.
 */
#include "name_rules.h"

#include <cstring>

namespace {

// Takes the part before the first dot, so "con .txt" arrives as "con " and matches as CON. COM1 to
// COM9 and LPT1 to LPT9 match, while COM0 and COM10 do not.
bool IsReservedDevice(std::string base)
{
    // "CON.txt" and "CON .txt" name the device as well.
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    static const char* devices[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char* d : devices)
        if (base == d) return true;
    if (base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
        base[3] >= '1' && base[3] <= '9')
        return true;
    return false;
}

}  // namespace

std::string NameFault(const CodePage& page, const std::string& name)
{
    if (name.empty()) return "is empty";
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = (unsigned char)name[i];
        if (IsLeadByte(page, c)) {
            // A lead byte needs a byte after it; without one the character is cut in half.
            if (i + 1 == name.size()) return "ends in the middle of a double-byte character";
            ++i;
            continue;
        }
        // This also catches a zero byte, which strchr below would otherwise find as the end of its
        // list.
        if (c < 0x20) return "holds a control character (a line break?) that Windows refuses in names";
        if (strchr("<>:\"/\\|?*", c)) {
            return std::string("holds the character '") + (char)c + "' that Windows refuses in names";
        }
    }
    char last = name.back();
    if (last == '.' || last == ' ')
        return last == '.' ? "ends with a dot that Windows drops from names" : "ends with a blank that Windows drops from names";
    if (IsReservedDevice(name.substr(0, name.find('.'))))
        return "is the name of a device (" + name.substr(0, name.find('.')) + ") that Windows reserves";
    return std::string();
}

std::vector<std::string> SplitPath(const CodePage& page, const std::string& path)
{
    // Starting with one part makes an empty path give one empty part. A doubled or trailing
    // backslash gives an empty part too, which NameFault reports.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = (unsigned char)path[i];
        // A lead byte at the very end is kept by the last branch, so NameFault can still report
        // it.
        if (IsLeadByte(page, c) && i + 1 < path.size()) {
            parts.back() += path.substr(i, 2);
            ++i;
        } else if (c == '\\') {
            parts.emplace_back();
        } else {
            parts.back() += (char)c;
        }
    }
    return parts;
}

std::string FoldCase(const CodePage& page, const std::string& name)
{
    std::string folded = name;
    for (size_t i = 0; i < folded.size(); ++i) {
        unsigned char c = (unsigned char)folded[i];
        // A trail byte may have the value of a small letter; changing it would make another
        // character.
        if (IsLeadByte(page, c)) { ++i; continue; }
        if (c >= 'a' && c <= 'z') folded[i] = (char)(c - 'a' + 'A');
    }
    return folded;
}
