#include "problems.h"

#include "code_page.h"
#include "table_listing.h"

namespace {

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder == ".") return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Compares the whole path, so "data/setup.exe" is not one of these and is reported in the game
// folder.
bool IsProgramFile(const std::string& name)
{
    return name == "setup.exe" || name == "GETINFO.dll" || name == "dxver.dll";
}

}  // namespace

void AddProblem(Problems& problems, const std::string& file, const std::string& text)
{
    problems.lines.push_back(file + ": " + text);
}

void AddProblem(Problems& problems, const std::string& file, int line, const std::string& text)
{
    problems.lines.push_back(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + text);
}

void AddWarning(Problems& problems, const std::string& file, int line, const std::string& text)
{
    problems.warnings.push_back(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": warning: " + text);
}

void AddNote(Problems& problems, const std::string& text)
{
    problems.notes.push_back("medium: " + text);
}

std::string ReportedName(const FileNames& names, const std::string& inMedium)
{
    if (names.game.empty()) return Join(names.medium, inMedium);
    if (IsProgramFile(inMedium)) return Join(names.programs, inMedium);
    // The length 12 allows one character between "uninst_" and ".dat": "uninst_e.dat" is reported
    // as "uninst_e.txt".
    bool isTable = inMedium == "strings.dat" ||
                   (inMedium.size() == 12 && inMedium.compare(0, 7, "uninst_") == 0 && EndsWith(inMedium, ".dat"));
    if (isTable) return Join(names.game, inMedium.substr(0, inMedium.size() - 4) + ".txt");
    return Join(names.game, inMedium);
}

std::string Quoted(const CodePage& page, const std::string& text)
{
    std::string utf8;
    // Bytes that do not convert are shown through EscapeValue, which writes each one beyond ASCII
    // as \x and two hex digits.
    if (!ToUtf8(page, text, &utf8)) return "\"" + EscapeValue(text.c_str()) + "\"";
    std::string shown = "\"";
    // In UTF-8 the bytes of a longer character are all 0x80 or above, so these tests cannot split
    // one.
    for (unsigned char c : utf8) {
        if (c == '\r') shown += "\\r";
        else if (c == '\n') shown += "\\n";
        else if (c == '\t') shown += "\\t";
        else if (c < 0x20) shown += EscapeValue(std::string(1, (char)c).c_str());
        else shown += (char)c;
    }
    return shown + "\"";
}
