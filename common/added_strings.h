// The names the programs look up beyond their first tables, each with a built-in English text
// that a table without it gets (optional_strings.h): setup's messages for an installation that
// could not be completed and for a restart it needs, and the remover's texts for a damaged log
// and for records that name what is not the game's.
#pragma once
#include "optional_strings.h"

enum { SETUP_ADDED_STRING_COUNT = 5, REMOVER_ADDED_STRING_COUNT = 4 };
extern const OptionalString SetupAddedStrings[SETUP_ADDED_STRING_COUNT];
extern const OptionalString RemoverAddedStrings[REMOVER_ADDED_STRING_COUNT];

// setup: the copy page's failure messages (the Exit page follows) and the Finish page's note.
extern char* szMediumUnreadable;   // a file of the medium could not be read whole
extern char* szCannotWrite;        // a file or folder of the game could not be written
extern char* szFileInTheWay;       // formatted with the path: a file of the player's where a folder goes
extern char* szFolderInTheWay;     // formatted with the path: a folder of the player's where a file goes
extern char* szRestartNeeded;      // Finish: files in use are put in place at the next restart

// remover: the question before a removal whose log is damaged or names what is not the game's.
extern char* szLogDamaged;     // formatted: the log is damaged
extern char* szLogForeign;     // formatted: the items listed are not the game's and are left alone
extern char* szLogRemovable;   // formatted with the number of items that can still be removed
extern char* szLeftAlone;      // as is: below the list after the removal
