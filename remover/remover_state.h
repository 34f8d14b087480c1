// Process-wide state of the remover, shared by the main thread, the progress thread and the
// dialogs. Flags shared between the two threads are aligned 32-bit values read and written
// without locks.
#pragma once
#include <windows.h>
#include "path_set.h"
#include "remover_args.h"

enum { REMOVER_ARG_SIZE = ARGUMENT_VALUE_SIZE, REMOVER_TEXT_SIZE = 260 };

extern char g_stringsPath[REMOVER_ARG_SIZE];   // non-empty: a string table is loaded
extern char g_logPath[REMOVER_ARG_SIZE];
extern char g_programName[REMOVER_TEXT_SIZE];
extern char g_progressText[REMOVER_TEXT_SIZE];
extern HWND volatile g_hwndProgress;
extern PathSet* g_inUseList;
extern PathSet* g_errorList;
extern int g_restartChosen;
extern volatile LONG g_undoDone;
extern volatile LONG g_blinkEnabled;
extern volatile LONG g_blinkShown;

// Interactive mode: a string table was loaded.
inline int RemoverInteractive() { return g_stringsPath[0] != '\0'; }
