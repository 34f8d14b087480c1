/*
 * Looks up each distinct name of the chosen program's table through CStringFile and prints those
 * that fail. A reader error ends the check before any lookup.
 */
#include "table_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "remover_strings.h"
#include "scramble_table.h"
#include "setup_strings.h"
#include "string_file.h"
#include "runtime/memory.h"

namespace {

// True when an earlier entry of the table has the same name (setup names szExitSetup twice).
bool NamedBefore(const NamedString* table, int index)
{
    for (int i = 0; i < index; ++i)
        if (strcmp(table[i].name, table[index].name) == 0) return true;
    return false;
}

}  // namespace

int CheckTable(const char* datPath, TableProgram program)
{
    const NamedString* table = program == TABLE_SETUP ? SetupStrings : RemoverStrings;
    int count = program == TABLE_SETUP ? (int)SETUP_STRING_COUNT : (int)REMOVER_STRING_COUNT;

    CStringFile reader(datPath, 0, ScrambleTable());
    if (reader.GetError()) {
        fprintf(stderr, "%s\n", reader.GetError());
        return 1;
    }
    int missing = 0;
    for (int i = 0; i < count; ++i) {
        // A repeated name is looked up at its first place only, so it is printed and counted once.
        if (NamedBefore(table, i)) continue;
        char* value = nullptr;
        bool found = reader.MapString(table[i].name, &value) != 0;
        if (!found) ++missing;
        if (!found || (program == TABLE_REMOVER && IsBlankString(value)))
            printf("%s\n", table[i].name);
        FreeBlock(value);
    }
    // Only setup turns missing names into exit code 1: a remover table lacking three names prints
    // three lines and still gives 0.
    return program == TABLE_SETUP && missing ? 1 : 0;
}
