// The remover's run: arguments, strings, confirmation, detection of files in use, the user's
// decision, the undo pass, the report, the restart offer and the removal of its own
// temporary files.
#pragma once
#include "uninstall_engine.h"

// Runs the whole flow for a command line; always returns 0 (the exit code).
int RunRemover(const char* commandLine);

// The engine's callback in both passes: lists files in use (detection) and what is left in
// place (undo pass), vetoing the records that must stay.
void RemoverCallback(UndoInfo* info, int undo, void* context);

// Has the running remover deleted at the next restart and deletes the strings copy.
void RemoverCleanup();

// The program name shown in every message: the log file's name without folder and last
// extension, taken from the log path's long form.
void MakeProgramName(const char* logPath, char* out, unsigned outSize);
