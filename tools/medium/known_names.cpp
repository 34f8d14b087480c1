#include "known_names.h"

#include <cstring>
#include "remover_strings.h"
#include "setup_strings.h"

namespace {

struct OptionalName {
    TextProgram program;
    const char* name;
};

// Names a program reads when a table has them, with a built-in text in their place otherwise.
// Add each new one here, and its place to text_uses.cpp.
const OptionalName optionalNames[] = {
    {FOR_SETUP, "szLogDiskFull"},
    {FOR_SETUP, "szLogFolderError"},
    {FOR_SETUP, "szFolderHasFiles"},
    {FOR_REMOVER, "szRemoverNotStarted"},   // the uninstall launcher's, from the remover's table
    {FOR_SETUP, "szMediumUnreadable"},
    {FOR_SETUP, "szCannotWrite"},
    {FOR_SETUP, "szFileInTheWay"},
    {FOR_SETUP, "szFolderInTheWay"},
    {FOR_SETUP, "szRestartNeeded"},
    {FOR_REMOVER, "szLogDamaged"},
    {FOR_REMOVER, "szLogForeign"},
    {FOR_REMOVER, "szLogRemovable"},
    {FOR_REMOVER, "szLeftAlone"},
};

}  // namespace

std::vector<KnownName> KnownNames(TextProgram program)
{
    std::vector<KnownName> names;
    const NamedString* table = program == FOR_SETUP ? SetupStrings : RemoverStrings;
    int count = program == FOR_SETUP ? (int)SETUP_STRING_COUNT : (int)REMOVER_STRING_COUNT;
    for (int i = 0; i < count; ++i) {
        bool repeated = false;
        for (int j = 0; j < i && !repeated; ++j) repeated = strcmp(table[j].name, table[i].name) == 0;
        if (!repeated) names.push_back({table[i].name, true});
    }
    for (const OptionalName& o : optionalNames)
        if (o.name && o.program == program) names.push_back({o.name, false});
    return names;
}
