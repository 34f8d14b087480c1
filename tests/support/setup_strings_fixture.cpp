/*
 * Supplies setup's named strings to tests in two forms: as pointers stored in the variables that
 * SetupStrings lists, or as the scrambled bytes of a table file. Both start from a map of names to
 * texts, in which AllSetupTexts fills every name before the overrides replace some. Reading goes
 * the other way, through CStringFile, and yields the same kind of map.
 */
#include "setup_strings_fixture.h"

#include <stdlib.h>
#include <vector>
#include "scramble_table.h"
#include "setup_strings.h"
#include "string_file.h"
#include "runtime/memory.h"

namespace testutil {

const char kMissing[] = "\x01missing";

SetupTexts AllSetupTexts(const SetupTexts& overrides)
{
    SetupTexts texts;
    for (const NamedString& entry : SetupStrings) texts[entry.name] = std::string("value of ") + entry.name;
    for (const auto& entry : overrides) texts[entry.first] = entry.second;
    return texts;
}

void AssignSetupStrings(const SetupTexts& texts)
{
    // The variables point into these buffers, so clearing them ends the previous texts; the loop
    // then gives each variable a new pointer or null.
    static std::vector<std::vector<char>> kept;
    kept.clear();
    kept.reserve(SETUP_STRING_COUNT);
    for (const NamedString& entry : SetupStrings) {
        auto found = texts.find(entry.name);
        if (found == texts.end() || found->second == kMissing) {
            *entry.var = nullptr;
            continue;
        }
        kept.emplace_back(found->second.begin(), found->second.end());
        kept.back().push_back('\0');
        *entry.var = kept.back().data();
    }
}

std::string SetupTableFile(const SetupTexts& texts)
{
    std::string text = "// setup strings of a test\r\n";
    for (const auto& entry : texts) {
        if (entry.second == kMissing) continue;
        text += "##" + entry.first + "\r\n" + entry.second + "\r\n";
    }
    text += "// end\r\n";
    // Scrambled last and as a whole, since the lines are joined as plain text.
    ScrambleBytes(reinterpret_cast<unsigned char*>(&text[0]), (unsigned)text.size(), g_scrambleTable);
    return text;
}

SetupTexts ReadTableFile(const std::string& path, const std::vector<std::string>& names)
{
    SetupTexts texts;
    CStringFile table(path.c_str(), 0, ScrambleTable());
    for (const std::string& name : names) {
        char* value = nullptr;
        if (!table.MapString(name.c_str(), &value)) continue;
        texts[name] = value;
        // The map holds its own copy by now, so the block can go.
        FreeBlock(value);
    }
    return texts;
}

SetupTexts ReadSetupTable(const std::string& path)
{
    std::vector<std::string> names;
    for (const NamedString& entry : SetupStrings) names.push_back(entry.name);
    return ReadTableFile(path, names);
}

}  // namespace testutil
