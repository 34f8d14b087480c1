#include "table_checks.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>
#include "added_strings.h"
#include "remover_strings.h"
#include "scramble_table.h"
#include "setup_strings.h"
#include "setup_text.h"
#include "string_file.h"
#include "table_bytes.h"
#include "table_listing.h"

namespace {

// The line number of each entry's offset (the entries come in file order), in one pass.
std::vector<int> EntryLines(const std::string& text, const std::vector<EntryName>& entries)
{
    std::vector<int> lines;
    lines.reserve(entries.size());
    int line = 1;
    size_t at = 0;
    for (const EntryName& entry : entries) {
        for (; at < entry.offset && at < text.size(); ++at)
            if (text[at] == '\n') ++line;
        lines.push_back(line);
    }
    return lines;
}

// Names given more than once: the reader's lookups only ever find the first of them.
void CheckRepeatedNames(const std::string& path, const std::string& reported, Problems& problems)
{
    std::string text;
    if (!ReadFileBytes(path.c_str(), text)) return;
    ScrambleBytes(reinterpret_cast<unsigned char*>(&text[0]), (unsigned)text.size(), g_scrambleTable);
    std::vector<EntryName> entries = FindEntryNames(text);
    std::vector<int> lines = EntryLines(text, entries);
    std::unordered_map<std::string, size_t> first;
    for (size_t i = 0; i < entries.size(); ++i) {
        auto found = first.emplace(entries[i].name, i);
        if (found.second) continue;
        AddProblem(problems, reported,
                   "line " + std::to_string(lines[i]) + " gives " + entries[i].name + " again (first at line " +
                       std::to_string(lines[found.first->second]) +
                       "), and the programs read only the first; remove one of them");
    }
}

bool PlainInteger(const std::string& text, long long* value)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    size_t digits = 0;
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
        if (v <= INT_MAX) v = v * 10 + (text[i] - '0');
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (!digits || i != text.size()) return false;
    *value = negative ? -v : v;
    return true;
}

struct NumberRule {
    const char* name;
    long long low, high;
    const char* meaning;   // what the number is, for the message
};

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

std::string Range(const NumberRule& rule)
{
    if (rule.low == 0 && rule.high == INT_MAX) return " (0 or more)";
    if (rule.low == INT_MIN) return "";
    return " (" + std::to_string(rule.low) + " to " + std::to_string(rule.high) + ")";
}

void CheckColour(const std::string& text, const CodePage& page, const std::string& reported, Problems& problems)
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
    if (!ok)
        AddProblem(problems, reported,
                   "szBkColor is " + Quoted(page, text) +
                       "; write red, green and blue as three whole numbers from 0 to 255 separated by commas, e.g. 0,16,64");
}

// The names added after the first tables are optional: a table without one shows the built-in
// English text. One that is there but blank shows nothing, which is never meant.
void CheckAddedNames(CStringFile& reader, const OptionalString* names, int count, const std::string& reported,
                     Problems& problems, SetupValues* values)
{
    for (int i = 0; i < count; ++i) {
        char* value = nullptr;
        if (!reader.MapString(names[i].name, &value)) continue;
        if (IsBlankString(value))
            AddProblem(problems, reported,
                       std::string(names[i].name) +
                           " is blank on its first line; write its text there, or leave the entry out for the "
                           "built-in English text");
        else if (values)
            values->byName[names[i].name] = value;
        free(value);
    }
}

}  // namespace

std::string ValueOf(const SetupValues& values, const char* name)
{
    auto found = values.byName.find(name);
    return found == values.byName.end() ? std::string() : found->second;
}

bool CheckSetupTable(const std::string& path, const std::string& reported, SetupValues* values, Problems& problems)
{
    CStringFile reader(path.c_str(), 0, ScrambleTable());
    if (reader.GetError()) {
        AddProblem(problems, reported,
                   std::string("setup cannot read it (") + reader.GetError() +
                       "); give it a \"##name\" line before each value");
        return false;
    }
    for (int i = 0; i < (int)SETUP_STRING_COUNT; ++i) {
        const char* name = SetupStrings[i].name;
        if (values->byName.count(name)) continue;
        bool repeated = false;
        for (int j = 0; j < i && !repeated; ++j) repeated = strcmp(SetupStrings[j].name, name) == 0;
        if (repeated) continue;
        char* value = nullptr;
        if (reader.MapString(name, &value)) {
            values->byName[name] = value;
            free(value);
        } else {
            AddProblem(problems, reported,
                       std::string("has no entry ") + name + "; add a line ##" + name +
                           " and its text below it (setup refuses to start without it)");
        }
    }
    CheckAddedNames(reader, SetupAddedStrings, SETUP_ADDED_STRING_COUNT, reported, problems, values);
    CheckRepeatedNames(path, reported, problems);
    return true;
}

void CheckRemoverTable(const std::string& path, const std::string& reported, Problems& problems)
{
    CStringFile reader(path.c_str(), 0, ScrambleTable());
    if (reader.GetError()) {
        AddProblem(problems, reported,
                   std::string("the remover cannot read it (") + reader.GetError() +
                       "); give it a \"##name\" line before each value");
        return;
    }
    for (int i = 0; i < (int)REMOVER_STRING_COUNT; ++i) {
        const char* name = RemoverStrings[i].name;
        char* value = nullptr;
        if (!reader.MapString(name, &value)) {
            AddProblem(problems, reported,
                       std::string("has no entry ") + name + "; add a line ##" + name +
                           " and its text below it (the remover shows nothing in its place)");
        } else if (IsBlankString(value)) {
            AddProblem(problems, reported,
                       std::string(name) + " is blank on its first line; write its text there (the remover treats it as missing)");
        }
        free(value);
    }
    CheckAddedNames(reader, RemoverAddedStrings, REMOVER_ADDED_STRING_COUNT, reported, problems, nullptr);
    CheckRepeatedNames(path, reported, problems);
}

void CheckNumbers(const SetupValues& values, const CodePage& page, const std::string& reported, Problems& problems)
{
    for (const NumberRule& rule : numberRules) {
        auto found = values.byName.find(rule.name);
        if (found == values.byName.end()) continue;
        long long v;
        if (PlainInteger(found->second, &v) && v >= rule.low && v <= rule.high) continue;
        AddProblem(problems, reported,
                   std::string(rule.name) + " is " + Quoted(page, found->second) + ", which setup reads as " +
                       std::to_string(TextToInt(found->second.c_str())) + "; write " + rule.meaning + Range(rule) +
                       (rule.low < 0 ? " as a whole number, digits with a minus sign before them at most"
                                     : " as digits alone"));
    }
    auto colour = values.byName.find("szBkColor");
    if (colour != values.byName.end()) CheckColour(colour->second, page, reported, problems);
}
