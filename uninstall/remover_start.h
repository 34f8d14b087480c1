// Starting the temporary remover, and telling the player when it could not be started: the
// launcher shows nothing else, so without this a click on the uninstall entry that starts
// nothing would look as if it had been ignored.
#pragma once
#include <windows.h>

// Starts the remover copy with the argument text (see StartProgram). When the system refuses
// because the remover asks for an administrator's rights this launcher lacks, it is started
// once more through the shell, which asks the user for them. Null when it could not be started,
// with the system's error code in *error (ERROR_CANCELLED when the user refused).
HANDLE StartRemover(const char* program, const char* arguments, DWORD* error);

// Shows that the remover copy (program) could not be started and why, in a message box: the
// text of the remover's string table entry szRemoverNotStarted (its "%s" is the system's
// reason) and the caption of its szInformation, each in built-in English where the table at
// stringsPath (null: none) lacks it or cannot be read.
void ReportRemoverNotStarted(const char* program, const char* stringsPath, DWORD error);
