// Process-wide state of the remover, shared by the main thread, the progress thread and the
// dialogs. What the two threads share is atomic, with sequentially consistent order: each
// thread writes its own variable before it reads the other's (the progress window stores its
// handle, then reads g_undoDone; the main thread sets g_undoDone, then reads the handle), so
// at least one of them sees the other's write. Before it hides or closes the window, the main
// thread also waits until the window is up (or has failed to open): see remover_dialogs.h.
#pragma once
#include <windows.h>
#include <atomic>
#include "path_set.h"
#include "remover_args.h"

enum { REMOVER_ARG_SIZE = ARGUMENT_VALUE_SIZE, REMOVER_TEXT_SIZE = 260 };

extern char g_stringsPath[REMOVER_ARG_SIZE];   // non-empty: a string table is loaded
extern char g_logPath[REMOVER_ARG_SIZE];
extern char g_programName[REMOVER_TEXT_SIZE];
extern char g_progressText[REMOVER_TEXT_SIZE];
extern std::atomic<HWND> g_hwndProgress;
extern PathSet* g_inUseList;
extern PathSet* g_errorList;
extern PathSet* g_refusedList;      // what the log names that is not the game's: left alone
extern unsigned g_removableCount;   // records the detection pass found something to undo for
extern int g_restartChosen;
extern std::atomic<LONG> g_undoDone;
extern std::atomic<LONG> g_blinkEnabled;
extern std::atomic<LONG> g_blinkShown;

// Interactive mode: a string table was loaded.
inline int RemoverInteractive() { return g_stringsPath[0] != '\0'; }
