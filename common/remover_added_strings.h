// Texts of the remover that string tables made before them do not hold: each is looked up by
// its name like every other, and a table without it (or with it blank) gives the built-in
// English text, so every existing table keeps working.
#pragma once
#include "setup_added_strings.h"   // AddedString

enum { REMOVER_ADDED_STRING_COUNT = 4 };
extern const AddedString RemoverAddedStrings[REMOVER_ADDED_STRING_COUNT];

// Fills every added string from the file, or with its built-in text (the value they hold
// until this is called).
void LoadRemoverAddedStrings(CStringFile* file);

// The question before a removal whose log is damaged or names what is not the game's.
extern char* szLogDamaged;     // formatted: the log is damaged
extern char* szLogForeign;     // formatted: the items listed are not the game's and are left alone
extern char* szLogRemovable;   // formatted with the number of items that can still be removed
extern char* szLeftAlone;      // as is: below the list of what only the removal met
