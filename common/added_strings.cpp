/*
 * Ties each added message of setup and of the remover to a global pointer, the pointer's name and
 * an English text. The tables hold the pointers' addresses, so code that walks a table can set the
 * variables themselves.
 */
#include "added_strings.h"

// Null until assigned; the texts in the table do not reach these pointers by themselves.
char* szMediumUnreadable = nullptr;
char* szCannotWrite = nullptr;
char* szFileInTheWay = nullptr;
char* szFolderInTheWay = nullptr;
char* szRestartNeeded = nullptr;

char* szLogDamaged = nullptr;
char* szLogForeign = nullptr;
char* szLogRemovable = nullptr;
char* szLeftAlone = nullptr;

// The array size is fixed by the count, so both must change together: a row too many does not
// compile, and a missing one leaves a zeroed entry. Texts with %s take exactly one string.
const OptionalString SetupAddedStrings[SETUP_ADDED_STRING_COUNT] = {
    {&szMediumUnreadable, "szMediumUnreadable",
     "A file of the game could not be read from the installation disc, so the game has not been installed. "
     "Insert the disc again and run setup again."},
    {&szCannotWrite, "szCannotWrite",
     "A file or folder of the game could not be written to the destination folder, so the game has not been "
     "installed. Make room or choose another folder, and run setup again."},
    {&szFileInTheWay, "szFileInTheWay",
     "The file %s stands where the game puts a folder. It has been kept, and the game has not been installed: "
     "move the file away and run setup again."},
    {&szFolderInTheWay, "szFolderInTheWay",
     "The folder %s stands where the game puts a file. It has been kept, and the game has not been installed: "
     "move the folder away and run setup again."},
    {&szRestartNeeded, "szRestartNeeded",
     "Some files were in use. Restart Windows to complete the installation."},
};

// In szLogRemovable the number of items also goes in through %s, so it must be passed as text, not
// as an integer.
const OptionalString RemoverAddedStrings[REMOVER_ADDED_STRING_COUNT] = {
    {&szLogDamaged, "szLogDamaged",
     "The uninstall log of %s is damaged: part of it cannot be read, and what that part names cannot be "
     "removed. Items the log names that are not part of the game are listed below; they are left alone."},
    {&szLogForeign, "szLogForeign",
     "The uninstall log of %s names the items below, which are not part of the game. They are left as they are."},
    {&szLogRemovable, "szLogRemovable", "%s items can still be removed. Remove them?"},
    {&szLeftAlone, "szLeftAlone", "Nothing listed here has been changed."},
};
