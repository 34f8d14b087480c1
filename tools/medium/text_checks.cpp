/*
 * Judges a table's texts as a player would see them, and reports what is amiss as warnings.
 * CheckTexts walks the rows of g_textUses that belong to the program, looks up the value of each
 * in the table, checks its '%' sequences with CheckPercents and lays it out against its control
 * with Fits. Both work on what FormatLikeTheProgram makes of the text. Two Measure values carry
 * the fonts, one for the templates and one for setup's own, and both must be settled before the
 * first text is measured. TextFitsItsControl runs the same fit for a single value and reports
 * nothing.
 */
#include "text_checks.h"

#include <cstring>
#include <sstream>
#include <vector>
#include "text_layout.h"

namespace {

const char* ProgramName(TextProgram program)
{
    return program == FOR_SETUP ? "setup" : "the remover";
}

// The arguments must not be null here: CheckPercents deals with unformatted texts in its earlier
// branches, and strcmp cannot take a null pointer.
std::string WhatIsFilledIn(const char* arguments)
{
    if (!strcmp(arguments, "n")) return "it fills in only %s, with the game's name";
    if (!strcmp(arguments, "N")) return "it fills in nothing here";
    if (!strcmp(arguments, "dd")) return "it fills in %d and %d, the space needed in whole megabytes and in tenths";
    return "it fills in %d and %d, the space in whole megabytes and in tenths, and %s, the drive";
}

void CheckPercents(const TextsToCheck& t, const TextUse& use, const std::string& value, Problems& problems)
{
    std::vector<std::string> unfilled;
    // Only the list of unfilled sequences matters here, so the formatted text is dropped.
    FormatLikeTheProgram(value, use.arguments, t.gameName, &unfilled);
    if (unfilled.empty()) return;
    // One warning a text, for its first sequence; later ones show up once that is mended.
    const std::string& s = unfilled.front();
    int line = LineOfValue(*t.file, use.name);
    std::string program = ProgramName(t.program);
    // Taken from the argument letters, not from t.program: a remover text with null arguments is
    // not formatted at all and belongs to the first two branches, which must come before any read
    // of arguments[0].
    bool remover = use.arguments && (use.arguments[0] == 'n' || use.arguments[0] == 'N');
    if (!use.arguments && s == "%%")
        AddWarning(problems, t.reported, line,
                   std::string(use.name) + " holds \"%%\", which " + program +
                       " shows as two percent signs (this text is not formatted); write one");
    else if (!use.arguments)
        AddWarning(problems, t.reported, line,
                   std::string(use.name) + " holds \"" + s + "\", which " + program +
                       " shows as it stands (this text is not formatted); write what the player should read there");
    else if (remover && s.back() == 's')
        AddWarning(problems, t.reported, line,
                   std::string(use.name) + " holds " + (use.arguments[0] == 'n' ? "a second " : "") + "\"" + s +
                       "\", which the remover fills in with nothing: " +
                       (use.arguments[0] == 'n' ? "it gives the game's name to the first %s only"
                                                : "this text gets no name") +
                       "; remove it");
    else
        AddWarning(problems, t.reported, line,
                   std::string(use.name) + " holds \"" + s + "\", which " + program + " shows as it stands: " +
                       WhatIsFilledIn(use.arguments) + "; remove it or write one of those");
}

// The base units give the control its size and the face gives the text its width. They are kept
// apart because setup's font changes the text while the control keeps the size of its template.
struct Measure {
    const FontFace* text = nullptr;   // the face the control draws in
    int baseX = 0, baseY = 0;         // the template's dialog base units
    std::string fontShown;            // e.g. "MS Sans Serif, 13 pixels"
};

std::string Ordinal(int n)
{
    return std::to_string(n) + (n == 1 ? "st" : n == 2 ? "nd" : n == 3 ? "rd" : "th");
}

// False (with a warning) when the text does not fit.
bool Fits(const TextsToCheck& t, const TextUse& use, const std::string& shown, const Measure& m,
          const CodePage& page, Problems& problems)
{
    // Dialog units become pixels rounded to the nearest, as Windows maps a template.
    int width = (use.width * m.baseX + 2) / 4, height = (use.height * m.baseY + 4) / 8;
    // Dialog units as pixels: with base units of 6 by 13, a 50 x 14 button is (300 + 2) / 4 = 75
    // wide and (182 + 4) / 8 = 23 high.
    int line = LineOfValue(*t.file, use.name);
    std::string place = std::string(use.dialog) + ", " + std::to_string(use.width) + " x " +
                        std::to_string(use.height) + " dialog units in " + m.fontShown;
    if (use.layout == BUTTON_LABEL || use.layout == ONE_LINE) {
        // A button's label keeps clear of its edge and focus frame: 3 pixels each side.
        int room = use.layout == BUTTON_LABEL ? width - 6 : width;
        // Only the first line is measured, without its mnemonic marks, since that is all a
        // one-line control shows. A line break is a reason to warn by itself, however short the
        // text, so it is looked for in the uncut text.
        std::string drawn = WithoutMnemonics(shown);
        drawn = drawn.substr(0, drawn.find_first_of("\r\n"));
        int needed = LineWidth(*m.text, drawn);
        bool breaks = shown.find_first_of("\r\n") != std::string::npos;
        if (needed <= room && !breaks) return true;
        AddWarning(problems, t.reported, line,
                   std::string(use.name) + (breaks ? " holds a line break, but " : " is ") +
                       (breaks ? std::string("its ") + (use.layout == BUTTON_LABEL ? "button" : "line") +
                                     " shows one line only (" + place + "); write it on one line"
                               : std::to_string(needed) + " pixels wide, " + std::to_string(needed - room) +
                                     " more than the " + std::to_string(room) + " its " +
                                     (use.layout == BUTTON_LABEL ? "button" : "line") + " holds (" + place +
                                     "); shorten it"));
        return false;
    }
    // Empty lines at the end hide nothing when they are cut off, so they are dropped before
    // counting, but one line always stays.
    std::vector<std::string> lines = BreakIntoLines(*m.text, shown, width);
    while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    // Rounded down, so a line that shows only in part counts as hidden: 29 pixels hold two lines
    // of 13, and the 3 left over hold none.
    int shownLines = height / m.text->pixelHeight;
    if ((int)lines.size() <= shownLines) return true;
    // Not even one line fits whole, so shortening the text would not help and the advice is about
    // the font instead.
    if (shownLines == 0) {
        AddWarning(problems, t.reported, line,
                   std::string(use.name) + "'s lines are " + std::to_string(m.text->pixelHeight) + " pixels high, and its place (" +
                       place + ") only " + std::to_string(height) + ": every line is cut through; choose a smaller szFontHeight");
        return false;
    }
    // The index from 0 of the first line that does not show: with 6 lines and room for 4 it is 4,
    // the 5th line. Blank lines are passed over so that the message quotes words the packager can
    // find.
    size_t hidden = shownLines;
    while (hidden + 1 < lines.size() && lines[hidden].empty()) ++hidden;
    std::string cut;
    ToUtf8(page, lines[hidden], &cut);
    AddWarning(problems, t.reported, line,
               std::string(use.name) + " takes " + std::to_string(lines.size()) + " lines where " +
                   (shownLines == 1 ? "1 line shows" : std::to_string(shownLines) + " lines show") + " (" + place +
                   "): the " + Ordinal((int)hidden + 1) + " line, \"" + cut + "\", is cut off; shorten it");
    return false;
}

// Folds ASCII letters only and leaves other bytes alone, so the comparison of font names does not
// depend on the locale.
std::string Folded(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return s;
}

}  // namespace

void CheckTexts(const TextsToCheck& t, const CodePage& page, Problems& problems)
{
    // Without this face nothing can be measured, but the '%' checks below still run.
    const FontFace* dialog = FindFontFace(page.number, 8);
    Measure templateFont, setupFont;
    std::string unmeasured;
    if (dialog) {
        DialogBaseUnits(*dialog, &templateFont.baseX, &templateFont.baseY);
        templateFont.text = dialog;
        templateFont.fontShown = "MS Sans Serif 8";
        // Copied for its base units, which stay the template's. For the remover the two measures
        // stay the same, which also skips the comparison of fonts below.
        setupFont = templateFont;
        if (t.program == FOR_SETUP) {
            // Stays null, meaning not measurable, unless the name, the width and the height all
            // lead to a known face.
            setupFont.text = nullptr;
            if (Folded(t.fontName) != "MS SANS SERIF")
                unmeasured = "szFontName is \"" + t.fontName + "\", a font the tool has no measures of";
            else if (t.fontWidth != 0)
                unmeasured = "szFontWidth is not 0, and Windows stretches the font then";
            else if ((setupFont.text = FaceForHeight(page.number, t.fontHeight)))
                setupFont.fontShown = "MS Sans Serif " + std::to_string(setupFont.text->points);
        }
    } else {
        unmeasured = "the tool has no measures of MS Sans Serif for code page " + std::to_string(page.number);
    }

    // A font larger than the one the pages are laid out for is one mistake, however many texts
    // it pushes out of their places: one warning names them all.
    std::vector<std::string> pushedOut;
    if (setupFont.text && setupFont.text != templateFont.text) {
        for (int i = 0; i < g_textUseCount; ++i) {
            const TextUse& use = g_textUses[i];
            auto found = t.values->find(use.name);
            if (use.program != t.program || !use.setupFont || use.layout == SHOWN_ELSEWHERE || found == t.values->end())
                continue;
            std::string shown = FormatLikeTheProgram(found->second, use.arguments, t.gameName, nullptr);
            // Takes the warnings of Fits, which serves here only as a yes or no.
            Problems quiet;
            // The font is to blame only when the text fits in the template's face; a text too long
            // in both gets its own warning in the loop below.
            if (!Fits(t, use, shown, setupFont, page, quiet) && Fits(t, use, shown, templateFont, page, quiet))
                pushedOut.push_back(use.name);
        }
    }
    if (!pushedOut.empty()) {
        std::string names;
        for (const std::string& n : pushedOut) names += (names.empty() ? "" : ", ") + n;
        AddWarning(problems, t.reported, LineOfValue(*t.file, "szFontHeight"),
                   "szFontHeight is " + std::to_string(t.fontHeight) + ", and in " + setupFont.fontShown + ", " +
                       std::to_string(pushedOut.size()) + " text" + (pushedOut.size() == 1 ? "" : "s") +
                       " that fit in MS Sans Serif 8 no longer fit their places (" + names +
                       "); choose 13, the size the pages are laid out for, or shorten them");
    }

    int measured = 0, cut = 0;
    for (int i = 0; i < g_textUseCount; ++i) {
        const TextUse& use = g_textUses[i];
        if (use.program != t.program) continue;
        auto found = t.values->find(use.name);
        if (found == t.values->end()) continue;
        // Comes before the layout is looked at, so that captions and message boxes have their '%'
        // sequences checked too.
        CheckPercents(t, use, found->second, problems);
        if (use.layout == SHOWN_ELSEWHERE) continue;
        const Measure& m = use.setupFont ? setupFont : templateFont;
        if (!m.text) continue;
        std::string shown = FormatLikeTheProgram(found->second, use.arguments, t.gameName, nullptr);
        // Texts that share a control are measured as the control shows them all, one a line.
        if (use.together) {
            // The names are separated by blanks, and those the table lacks are skipped. Their
            // values are added unformatted, which suits the rows named this way, as their
            // arguments are null.
            std::istringstream others(use.together);
            for (std::string other; others >> other;) {
                auto more = t.values->find(other);
                if (more != t.values->end()) shown += "\n" + more->second;
            }
        }
        ++measured;
        bool named = false;
        for (const std::string& n : pushedOut) named = named || n == use.name;
        // A text already named in the font warning still counts as cut, but gets no second
        // warning.
        Problems quiet;
        if (!Fits(t, use, shown, m, page, named ? quiet : problems)) ++cut;
    }
    std::string table = t.reported;
    // Some texts are drawn in the template's font whatever setup's font is, so measured can be
    // above 0 even here; the wording then limits the note to setup's font.
    if (!unmeasured.empty())
        AddNote(problems, table + ": " + (measured ? "its texts in setup's font are not measured: " : "its texts are not measured: ") +
                              unmeasured);
    if (measured && !cut)
        AddNote(problems, table + ": its " + std::to_string(measured) + " texts on pages and buttons fit their controls");
    else if (cut)
        AddNote(problems, table + ": " + std::to_string(cut) + " of its " + std::to_string(measured) +
                              " texts on pages and buttons do not fit their controls (see the warnings)");
}

bool TextFitsItsControl(TextProgram program, const char* name, const std::string& value, const std::string& gameName,
                        const CodePage& page)
{
    // A name without a row, a text shown elsewhere and a code page without a face all count as
    // fitting, as there is nothing to measure against.
    const TextUse* use = FindTextUse(program, name);
    const FontFace* face = FindFontFace(page.number, 8);
    if (!use || use->layout == SHOWN_ELSEWHERE || !face) return true;
    TableFile none;
    std::map<std::string, std::string> values;
    TextsToCheck t{program, &none, &values, "", gameName, "", 0, 0};
    Measure m;
    DialogBaseUnits(*face, &m.baseX, &m.baseY);
    m.text = face;
    Problems ignored;
    return Fits(t, *use, FormatLikeTheProgram(value, use->arguments, gameName, nullptr), m, page, ignored);
}
