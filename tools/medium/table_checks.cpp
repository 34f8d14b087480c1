#include "table_checks.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>
#include "known_names.h"
#include "remover_strings.h"
#include "scramble_table.h"
#include "setup_strings.h"
#include "setup_text.h"
#include "string_file.h"
#include "table_bytes.h"
#include "table_listing.h"

namespace {

enum TableKind { SETUP_TABLE, REMOVER_TABLE };

const char* CodePageName(const CodePage& page)
{
    switch (page.number) {
    case 874: return "Windows-874";
    case 932: return "Shift-JIS (932)";
    case 936: return "GBK (936)";
    case 949: return "Korean (949)";
    case 950: return "Big5 (950)";
    default: return nullptr;
    }
}

std::string SaveAs(const CodePage& page)
{
    const char* name = CodePageName(page);
    return "save it as plain text in code page " + std::to_string(page.number) + " (" +
           (name ? std::string(name) : "Windows-" + std::to_string(page.number)) + "), the bytes setup shows";
}

bool IsSingleByte(const CodePage& page)
{
    return page.number != 932 && page.number != 936 && page.number != 949 && page.number != 950;
}

// A table in an encoding the programs do not read gives one problem, instead of the missing
// and empty names it would otherwise seem to have. False when it is such a table.
bool CheckEncoding(const TableFile& table, const std::string& reported, const CodePage& page, Problems& problems)
{
    const std::string& t = table.plain;
    size_t nuls = 0;
    for (char c : t) nuls += c == '\0';
    bool utf16 = (t.size() >= 2 && ((unsigned char)t[0] == 0xFF && (unsigned char)t[1] == 0xFE)) ||
                 (t.size() >= 2 && ((unsigned char)t[0] == 0xFE && (unsigned char)t[1] == 0xFF)) || nuls * 4 >= t.size();
    if (utf16) {
        AddProblem(problems, reported, 1, "is saved as UTF-16 (two bytes a character), which the programs cannot read; " + SaveAs(page));
        return false;
    }
    if (nuls) {
        AddProblem(problems, reported, LineOfOffset(t, t.find('\0')),
                   "holds a NUL byte, and the programs read nothing of the table after it; remove it");
        return false;
    }
    if (t.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        AddProblem(problems, reported, 1,
                   "begins with a UTF-8 byte-order mark, which hides the first name from the programs; " + SaveAs(page) +
                       ", without the mark");
        return false;
    }
    size_t units;
    size_t high = 0;
    while (high < t.size() && (unsigned char)t[high] < 0x80) ++high;
    if (high == t.size() || !Utf16Length(t, &units)) return true;
    std::string asWindows;
    bool readsInPage = ToUtf8(page, t, &asWindows);
    if (!IsSingleByte(page) && readsInPage) return true;
    // The line of the first non-ASCII byte, as the packager wrote it and as Windows shows it.
    size_t lineStart = t.rfind('\n', high);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    size_t lineEnd = t.find_first_of("\r\n", high);
    std::string written = t.substr(lineStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - lineStart);
    std::string shown;
    std::string seen = readsInPage && ToUtf8(page, written, &shown) ? ", which Windows shows as \"" + shown + "\"" : "";
    AddWarning(problems, reported, LineOfOffset(t, high),
               "holds UTF-8 text (\"" + written + "\"" + seen + "); " + SaveAs(page));
    return true;
}

int Distance(const std::string& a, const std::string& b)
{
    std::vector<int> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = (int)j;
    for (size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = (int)i;
        for (size_t j = 1; j <= b.size(); ++j) {
            int above = row[j];
            bool same = tolower((unsigned char)a[i - 1]) == tolower((unsigned char)b[j - 1]);
            row[j] = std::min(std::min(row[j] + 1, row[j - 1] + 1), diagonal + (same ? 0 : 1));
            diagonal = above;
        }
    }
    return row[b.size()];
}

struct KnownNames {
    std::vector<KnownName> names;
    const char* program;
};

KnownNames NamesOf(TableKind kind)
{
    return kind == SETUP_TABLE ? KnownNames{::KnownNames(FOR_SETUP), "setup"} : KnownNames{::KnownNames(FOR_REMOVER), "the remover"};
}

bool IsKnown(const KnownNames& known, const std::string& name)
{
    for (const KnownName& k : known.names)
        if (name == k.name) return true;
    return false;
}

// The known name nearest to one the program does not read, when it is near enough to be the
// one meant (a typo, another letter case); else empty.
std::string Nearest(const KnownNames& known, const std::string& name)
{
    std::string best;
    int bestDistance = 1 << 30;
    for (const KnownName& k : known.names) {
        int d = Distance(name, k.name);
        if (d < bestDistance) {
            bestDistance = d;
            best = k.name;
        }
    }
    return bestDistance <= std::max(2, (int)name.size() / 4) ? best : std::string();
}

// Names given more than once: the reader's lookups only ever find the first of them.
void CheckRepeatedNames(const TableFile& table, const std::string& reported, Problems& problems)
{
    std::unordered_map<std::string, size_t> first;
    for (size_t i = 0; i < table.entries.size(); ++i) {
        auto found = first.emplace(table.entries[i].name, i);
        if (found.second) continue;
        AddProblem(problems, reported, table.nameLines[i],
                   "gives " + table.entries[i].name + " again (first at line " + std::to_string(table.nameLines[found.first->second]) +
                       "), and the programs read only the first; remove one of them");
    }
}

// Looks up every name of the program, as it does, and reports what is missing, misspelt,
// unknown or blank. False when the program cannot read the table.
bool CheckTable(TableKind kind, const std::string& path, const std::string& reported, const CodePage& page,
                TableValues* values, Problems& problems)
{
    KnownNames known = NamesOf(kind);
    if (!ReadTableFile(path, &values->file)) {
        AddProblem(problems, reported, "cannot be read");
        return false;
    }
    if (!CheckEncoding(values->file, reported, page, problems)) return false;
    CStringFile reader(path.c_str(), 0, ScrambleTable());
    if (reader.GetError()) {
        std::string error = reader.GetError();
        std::string fix = error.find("no string names") != std::string::npos
                              ? "give it a \"##name\" line before each value"
                              : "give every \"##name\" line a line of text below it";
        AddProblem(problems, reported, std::string(known.program) + " cannot read it (" + error + "); " + fix);
        return false;
    }
    // Names the program never reads; one near a name the table lacks is that name misspelt.
    std::map<std::string, int> misspelt;   // known name -> line of the misspelling
    for (size_t i = 0; i < values->file.entries.size(); ++i) {
        const std::string& name = values->file.entries[i].name;
        if (IsKnown(known, name)) continue;
        std::string nearest = Nearest(known, name);
        bool present = !nearest.empty() && FindTableEntry(values->file, nearest) >= 0;
        if (!nearest.empty() && !present && !misspelt.count(nearest)) {
            misspelt[nearest] = values->file.nameLines[i];
            continue;
        }
        AddWarning(problems, reported, values->file.nameLines[i],
                   "##" + name + " is a name " + known.program + " never reads" +
                       (nearest.empty() ? "; remove it or correct it" : "; did you mean ##" + nearest + "?"));
    }
    for (const KnownName& k : known.names) {
        const char* name = k.name;
        char* value = nullptr;
        if (reader.MapString(name, &value)) {
            values->byName[name] = value;
            if (kind == REMOVER_TABLE && IsBlankString(value))
                AddProblem(problems, reported, LineOfValue(values->file, name),
                           std::string(name) +
                               " is blank on its first line; write its text there (the remover treats it as missing)");
            free(value);
            continue;
        }
        if (!k.required) continue;
        auto typo = misspelt.find(name);
        std::string why = kind == SETUP_TABLE ? "setup refuses to start without it" : "the remover shows nothing in its place";
        if (typo != misspelt.end()) {
            int line = typo->second;
            std::string written = values->file.entries[0].name;
            for (size_t e = 0; e < values->file.entries.size(); ++e)
                if (values->file.nameLines[e] == line) written = values->file.entries[e].name;
            AddProblem(problems, reported, line,
                       "##" + written + " is no name " + known.program + " reads; write ##" + name + " (" + why + ")");
        } else {
            AddProblem(problems, reported,
                       std::string("has no entry ") + name + "; add a line ##" + name + " and its text below it (" + why + ")");
        }
    }
    CheckRepeatedNames(values->file, reported, problems);
    return true;
}

// Accepts blanks or tabs, one optional sign, digits, then blanks or tabs, and nothing more. " -12
// " gives -12; an empty text, "-", "0x10" and "12 MB" are refused. The value is written only on
// success.
bool PlainInteger(const std::string& text, long long* value)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    size_t digits = 0;
    long long v = 0;
    // Digits stop being added once v is past INT_MAX, so a long text cannot overflow long long.
    // 99999999999 stops at 9999999999, still above the upper limit of every rule, while the
    // remaining digits are stepped over and counted.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
        if (v <= INT_MAX) v = v * 10 + (text[i] - '0');
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (!digits || i != text.size()) return false;
    *value = negative ? -v : v;
    return true;
}

// Both limits are allowed values. They are long long so that a number too large for an int can
// still be compared with them.
struct NumberRule {
    const char* name;
    long long low, high;
    const char* meaning;   // what the number is, for the message
};

// A low limit of INT_MIN marks a number that may be negative: Range then shows no limits and
// CheckNumbers asks for a whole number with a possible minus sign. A number added to setup's table
// is checked only once it has a row here.
const NumberRule numberRules[] = {
    {"szCPUSpeedReq", 0, INT_MAX, "the processor speed in MHz"},
    {"szRAMReq", 0, INT_MAX, "the memory in MB"},
    {"szTempSwapSpace", 0, INT_MAX, "the bytes wanted free on the temporary folder's drive"},
    {"szGameSwapSpace", 0, INT_MAX, "the bytes wanted free beside the game on its drive"},
    {"szBMP_xPercent", 0, 100, "the percentage"},
    {"szBMP_yPercent", 0, 100, "the percentage"},
    {"szDLG_xPercent", 0, 100, "the percentage"},
    {"szDLG_yPercent", 0, 100, "the percentage"},
    {"szBMP_xRel", INT_MIN, INT_MAX, "a shift in pixels"},
    {"szBMP_yRel", INT_MIN, INT_MAX, "a shift in pixels"},
    {"szFontHeight", INT_MIN, INT_MAX, "the font height"},
    {"szFontWidth", INT_MIN, INT_MAX, "the font width"},
};

// Gives limits only where they help: " (0 or more)" for 0 to INT_MAX, nothing for signed numbers,
// " (0 to 100)" for a percentage.
std::string Range(const NumberRule& rule)
{
    if (rule.low == 0 && rule.high == INT_MAX) return " (0 or more)";
    if (rule.low == INT_MIN) return "";
    return " (" + std::to_string(rule.low) + " to " + std::to_string(rule.high) + ")";
}

void CheckColour(const SetupValues& values, const std::string& text, const CodePage& page, const std::string& reported,
                 Problems& problems)
{
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == ',') parts.emplace_back();
        else parts.back() += c;
    }
    bool ok = parts.size() == 3;
    for (size_t i = 0; ok && i < parts.size(); ++i) {
        long long v;
        ok = PlainInteger(parts[i], &v) && v >= 0 && v <= 255;
    }
    if (ok) return;
    std::string lineEnd = FinalLineEndProblem(values, "szBkColor", page);
    AddProblem(problems, reported, LineOf(values, "szBkColor"),
               !lineEnd.empty() ? lineEnd
                                : "szBkColor is " + Quoted(page, text) +
                                      "; write red, green and blue as three whole numbers from 0 to 255 separated by commas, e.g. 0,16,64");
}

}  // namespace

std::string ValueOf(const TableValues& values, const char* name)
{
    auto found = values.byName.find(name);
    return found == values.byName.end() ? std::string() : found->second;
}

int LineOf(const TableValues& values, const char* name)
{
    return LineOfValue(values.file, name);
}

bool CheckSetupTable(const std::string& path, const std::string& reported, const CodePage& page, SetupValues* values,
                     Problems& problems)
{
    return CheckTable(SETUP_TABLE, path, reported, page, values, problems);
}

bool CheckRemoverTable(const std::string& path, const std::string& reported, const CodePage& page, TableValues* values,
                       Problems& problems)
{
    return CheckTable(REMOVER_TABLE, path, reported, page, values, problems);
}

std::string FinalLineEndProblem(const TableValues& values, const char* name, const CodePage& page)
{
    const TableFile& file = values.file;
    int index = FindTableEntry(file, name);
    std::string value = ValueOf(values, name);
    if (index < 0 || value.empty() || value.back() != '\n') return std::string();
    for (size_t i = index + 1; i < file.entries.size(); ++i)
        if (file.entries[i].name != name) return std::string();
    return std::string(name) + " is " + Quoted(page, value) +
           ": the last value of a table keeps the file's final line end; end the file with a comment line (// end) after it";
}

void CheckNumbers(const SetupValues& values, const CodePage& page, const std::string& reported, Problems& problems)
{
    for (const NumberRule& rule : numberRules) {
        auto found = values.byName.find(rule.name);
        if (found == values.byName.end()) continue;
        long long v;
        bool plain = PlainInteger(found->second, &v);
        if (plain && v >= rule.low && v <= rule.high) continue;
        int line = LineOf(values, rule.name);
        std::string lineEnd = FinalLineEndProblem(values, rule.name, page);
        std::string shown = std::string(rule.name) + " is " + Quoted(page, found->second);
        if (!lineEnd.empty())
            AddProblem(problems, reported, line, lineEnd);
        else if (plain)
            AddProblem(problems, reported, line,
                       shown + (v > rule.high ? ", more than " + std::to_string(rule.high)
                                              : ", less than " + std::to_string(rule.low)) +
                           (rule.high == INT_MAX && v > rule.high ? ", the most setup can count" : "") + "; write " +
                           rule.meaning + " as a number from " + std::to_string(rule.low) + " to " +
                           std::to_string(rule.high));
        else
            AddProblem(problems, reported, line,
                       shown + ", which setup reads as " + std::to_string(TextToInt(found->second.c_str())) + "; write " +
                           rule.meaning + Range(rule) +
                           (rule.low < 0 ? " as a whole number, digits with a minus sign before them at most"
                                         : " as digits alone"));
    }
    auto colour = values.byName.find("szBkColor");
    if (colour != values.byName.end()) CheckColour(values, colour->second, page, reported, problems);
}
