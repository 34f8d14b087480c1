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

enum { SETUP_ADDED_STRING_COUNT = 8 };
extern const AddedString SetupAddedStrings[SETUP_ADDED_STRING_COUNT];

// Fills every added string from the file, or with its built-in text (the value they hold
// until this is called).
void LoadSetupAddedStrings(CStringFile* file);

extern char* szLogDiskFull;      // the install log could not be written: the disk is full
extern char* szLogFolderError;   // the install log could not be made: the folder cannot be written
extern char* szFolderHasFiles;   // the destination holds files that are not this game's (OK / Back)
// The copy page's messages for an installation that could not be completed (the Exit page
// follows), and the Finish page's note of a restart.
extern char* szMediumUnreadable;   // a file of the medium could not be read whole
extern char* szCannotWrite;        // a file or folder of the game could not be written or made
extern char* szFileInTheWay;       // formatted with the path: a file of the player's where a folder goes
extern char* szFolderInTheWay;     // formatted with the path: a folder of the player's where a file goes
extern char* szRestartNeeded;      // Finish: files in use are put in place at the next restart
