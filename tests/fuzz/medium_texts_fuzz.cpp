// Fuzz target: the medium tool's reading of a string table's texts, as its checks use them.
// Every input is a whole strings file's text, after eight bytes that choose a font's widths and
// the width of the line; it is packed, as the tool reads a table from a medium, and its lines
// are located, and its text, whole and line by line, is formatted the way the programs fill
// in their values and laid out in a font whose widths come from the input too. Checked beyond
// memory safety:
// - an entry's name line comes before its value line, and both lie within the text;
// - a text formatted with no values is itself;
// - a formatted text grows by no more than its values;
// - every laid-out line fits the width, unless it is a single character wider than it;
// - the lines hold every character of the text that is not a blank or a line end, in order.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "scramble_table.h"
#include "table_bytes.h"
#include "table_file.h"
#include "text_layout.h"

namespace {

void Fail(const char* what, const std::string& detail)
{
    fprintf(stderr, "medium texts fuzz: %s: %s\n", what, detail.c_str());
    abort();
}

std::string Path()
{
    static std::string path;
    if (path.empty()) {
        std::string folder = getenv("GI_FUZZ_WORK") ? getenv("GI_FUZZ_WORK") : "/tmp";
        mkdir(folder.c_str(), 0700);
        path = folder + "/medium-texts-" + std::to_string(getpid()) + ".dat";
    }
    return path;
}

std::string Printing(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\r' && c != '\n') out += c;
    return out;
}

void CheckLayout(const FontFace& face, const std::string& text, int width)
{
    std::vector<std::string> lines = BreakIntoLines(face, text, width);
    if (lines.empty()) Fail("no lines", text);
    std::string joined;
    for (const std::string& line : lines) {
        if (LineWidth(face, line) > width && line.size() != 1) Fail("a line wider than its room", line);
        joined += line;
    }
    if (Printing(joined) != Printing(WithoutMnemonics(text))) Fail("lines lose characters", text);
}

void CheckFormats(const std::string& text)
{
    std::vector<std::string> unfilled;
    if (FormatLikeTheProgram(text, nullptr, "name", &unfilled) != text) Fail("an unformatted text changed", text);
    const std::string name = "Starfall Harbor";
    for (const char* arguments : {"", "n", "N", "dd", "ddr"}) {
        std::string out = FormatLikeTheProgram(text, arguments, name, nullptr);
        if (out.size() > text.size() + 3 * name.size()) Fail("a format grew more than its values", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8) return 0;
    // The font: widths 1 to 16 from the first bytes, the rest of the input is the table.
    FontFace face = {};
    face.codePage = 1252;
    face.points = 8;
    face.pixelHeight = 13;
    face.averageWidth = 1 + data[0] % 8;
    for (int c = 0; c < 256; ++c) face.widths[c] = (unsigned char)(1 + data[1 + c % 7] % 16 + c % 3);
    int width = 1 + data[7] * 2;
    std::string input(reinterpret_cast<const char*>(data) + 8, size - 8);
    std::string packed = input;
    ScrambleBytes(reinterpret_cast<unsigned char*>(&packed[0]), (unsigned)packed.size(), g_scrambleTable);
    if (!WriteFileBytes(Path().c_str(), packed)) Fail("cannot write", Path());

    TableFile table;
    if (!ReadTableFile(Path(), &table) || table.plain != input) Fail("cannot read back", Path());
    int lines = LineOfOffset(table.plain, table.plain.size());
    for (size_t i = 0; i < table.entries.size(); ++i) {
        int name = table.nameLines[i], value = table.valueLines[i];
        if (name < 1 || name > lines || (value && (value <= name || value > lines))) Fail("an entry's lines", table.entries[i].name);
        if (i && name < table.nameLines[i - 1]) Fail("entries out of order", table.entries[i].name);
        if (FindTableEntry(table, table.entries[i].name) > (int)i) Fail("a name not found first", table.entries[i].name);
    }
    std::string text = table.plain.substr(0, 4096);
    CheckFormats(text);
    CheckLayout(face, text, width);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        CheckLayout(face, text.substr(start, end - start), width);
        start = end + 1;
    }
    return 0;
}
