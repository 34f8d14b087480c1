#include "remover_added_strings.h"

#include "remover_strings.h"
#include "string_file.h"
#include "runtime/memory.h"

namespace {

char kLogDamaged[] =
    "The uninstall log of %s is damaged: part of it cannot be read, and what that part names cannot be removed. "
    "Items the log names that are not part of the game are listed below; they are left alone.";
char kLogForeign[] = "The uninstall log of %s names the items below, which are not part of the game. They are left as they are.";
char kLogRemovable[] = "%s items can still be removed. Remove them?";
char kLeftAlone[] = "Nothing listed here has been changed.";

}  // namespace

char* szLogDamaged = kLogDamaged;
char* szLogForeign = kLogForeign;
char* szLogRemovable = kLogRemovable;
char* szLeftAlone = kLeftAlone;

const AddedString RemoverAddedStrings[REMOVER_ADDED_STRING_COUNT] = {
    {&szLogDamaged, "szLogDamaged", kLogDamaged},
    {&szLogForeign, "szLogForeign", kLogForeign},
    {&szLogRemovable, "szLogRemovable", kLogRemovable},
    {&szLeftAlone, "szLeftAlone", kLeftAlone},
};

void LoadRemoverAddedStrings(CStringFile* file)
{
    for (const AddedString& entry : RemoverAddedStrings) {
        char* value = nullptr;
        if (file && file->MapString(entry.name, &value) && value && !IsBlankString(value)) {
            *entry.var = value;
        } else {
            FreeBlock(value);
            *entry.var = (char*)entry.english;
        }
    }
}
