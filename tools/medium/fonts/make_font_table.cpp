// make_font_table: writes the C++ table of the dialog font's faces (dialog_font.h) from the
// bitmap font files of MS Sans Serif, one file per code page.
//   make_font_table OUT.cpp [CODEPAGE=FILE.fon ...]
// A file that is missing or unreadable is left out with a line on standard error: the medium
// tool then says it cannot measure texts for that code page.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "fon_file.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: make_font_table OUT.cpp [CODEPAGE=FILE.fon ...]\n");
        return 2;
    }
    std::string out = "// Made by make_font_table from the fonts-wine bitmap fonts; not to be edited.\n"
                      "#include \"dialog_font.h\"\n\nconst FontFace g_fontFaces[] = {\n";
    int count = 0;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        size_t eq = arg.find('=');
        if (eq == std::string::npos) continue;
        int codePage = atoi(arg.substr(0, eq).c_str());
        std::vector<FonFace> faces;
        std::string error;
        if (!ReadFonFile(arg.substr(eq + 1), &faces, &error)) {
            fprintf(stderr, "make_font_table: %s: %s (texts are not measured for code page %d)\n",
                    arg.substr(eq + 1).c_str(), error.c_str(), codePage);
            continue;
        }
        for (const FonFace& f : faces) {
            out += "    {" + std::to_string(codePage) + ", " + std::to_string(f.points) + ", " +
                   std::to_string(f.pixelHeight) + ", " + std::to_string(f.internalLeading) + ", " +
                   std::to_string(f.averageWidth) + ", {";
            for (int c = 0; c < 256; ++c) out += (c % 32 == 0 ? "\n        " : "") + std::to_string(f.widths[c]) + ",";
            out += "}},\n";
            ++count;
        }
    }
    if (count == 0) out += "    {0, 0, 0, 0, 0, {}},\n";
    out += "};\nconst int g_fontFaceCount = " + std::to_string(count) + ";\n";
    FILE* file = fopen(argv[1], "wb");
    if (!file || fwrite(out.data(), 1, out.size(), file) != out.size() || fclose(file) != 0) {
        fprintf(stderr, "make_font_table: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
