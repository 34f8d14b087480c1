/*
 * Loads the two string tables of a medium into maps from name to text, and fills in or shortens
 * the formats found there. LoadGameTables runs ReadTable once per file and stops at the first
 * failure; the lookups and format helpers then work on plain strings.
 */
#include "game_tables.h"

#include <stdlib.h>
#include "named_string.h"
#include "remover_strings.h"
#include "scramble_table.h"
#include "setup_strings.h"
#include "string_file.h"
#include "runtime/memory.h"

namespace {

// With allRequired a missing name ends the reading with an error; otherwise the name is left out
// of the map. Entries stored before a failure stay in texts.
bool ReadTable(const std::string& path, const NamedString* names, int count, bool allRequired, Texts* texts,
               std::string* error)
{
    CStringFile file(path.c_str(), 0, ScrambleTable());
    if (file.GetError()) {
        *error = path + ": " + file.GetError();
        return false;
    }
    for (int i = 0; i < count; ++i) {
        char* value = nullptr;
        if (file.MapString(names[i].name, &value)) {
            (*texts)[names[i].name] = value;
            // The map holds its own copy by now, so the block from MapString can be released.
            FreeBlock(value);
        } else if (allRequired) {
            *error = path + ": no entry " + names[i].name;
            return false;
        }
    }
    return true;
}

}  // namespace

bool LoadGameTables(const std::string& medium, GameTables* tables, std::string* error)
{
    // Setup's table must be complete, while the remover's may lack names, for which TextOf then
    // gives "".
    return ReadTable(medium + "\\strings.dat", SetupStrings, SETUP_STRING_COUNT, true, &tables->setup, error) &&
           ReadTable(medium + "\\uninst_e.dat", RemoverStrings, REMOVER_STRING_COUNT, false, &tables->remover, error);
}

std::string TextOf(const Texts& texts, const char* name)
{
    Texts::const_iterator found = texts.find(name);
    return found == texts.end() ? std::string() : found->second;
}

// With the name Harbor, "Remove %s? 100%%" becomes "Remove Harbor? 100%". Other pairs such as
// "%d", and a lone '%' at the end, are kept as they are.
std::string FormatWithName(const std::string& format, const std::string& name)
{
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            char next = format[++i];
            if (next == 's') out += name;
            else if (next == '%') out += '%';
            else out += std::string("%") + next;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::string FormatLead(const std::string& format)
{
    // Without a '%', find gives npos and the whole format is returned.
    return format.substr(0, format.find('%'));
}
