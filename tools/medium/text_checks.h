// What a player would see amiss in a table's texts, as warnings: '%' sequences the program
// shows as they are written, and texts that do not fit the control that shows them.
#pragma once
#include <map>
#include <string>
#include "code_page.h"
#include "problems.h"
#include "table_file.h"
#include "text_uses.h"

struct TextsToCheck {
    TextProgram program;
    const TableFile* file;
    const std::map<std::string, std::string>* values;   // what the program reads, by name
    std::string reported;                               // the table, as messages name it
    std::string gameName;     // what the remover's "%s" becomes (setup's szAppName)
    std::string fontName;     // setup's szFontName, szFontHeight and szFontWidth
    int fontHeight = 0, fontWidth = 0;
};

// Adds a warning for each problem and one note saying what was measured and whether it fits.
void CheckTexts(const TextsToCheck& texts, const CodePage& page, Problems& problems);

// True when a text fits the control that shows it, drawn in MS Sans Serif 8 (setup's texts in
// the 13-pixel face); true as well for a text shown elsewhere or not measurable.
bool TextFitsItsControl(TextProgram program, const char* name, const std::string& value, const std::string& gameName,
                        const CodePage& page);
