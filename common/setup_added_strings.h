// Texts of setup that string tables made before these messages existed do not hold: each is
// looked up by its name like every other, and a table without it gives the built-in English
// text, so every existing table keeps working.
#pragma once
#include "named_string.h"

class CStringFile;

struct AddedString {
    char** var;
    const char* name;
    const char* english;   // the text when the table has none
};

enum { SETUP_ADDED_STRING_COUNT = 3 };
extern const AddedString SetupAddedStrings[SETUP_ADDED_STRING_COUNT];

// Fills every added string from the file, or with its built-in text (the value they hold
// until this is called).
void LoadSetupAddedStrings(CStringFile* file);

extern char* szLogDiskFull;      // the install log could not be written: the disk is full
extern char* szLogFolderError;   // the install log could not be made: the folder cannot be written
extern char* szFolderHasFiles;   // the destination holds files that are not this game's (OK / Back)
