/*
 * Holds the run's shared state, which starts out silent, with empty lists that RemoverCallback
 * fills.
 */
#include "remover_state.h"

char g_stringsPath[REMOVER_ARG_SIZE] = "";
char g_logPath[REMOVER_ARG_SIZE] = {0};
char g_programName[REMOVER_TEXT_SIZE] = "";
char g_progressText[REMOVER_TEXT_SIZE] = "";
std::atomic<HWND> g_hwndProgress(nullptr);
PathSet* g_inUseList = nullptr;
PathSet* g_errorList = nullptr;
PathSet* g_refusedList = nullptr;
unsigned g_removableCount = 0;
// While 0, the undo pass leaves files in use and lists them in g_errorList.
int g_restartChosen = 0;
std::atomic<LONG> g_undoDone(0);
std::atomic<LONG> g_blinkEnabled(1);
std::atomic<LONG> g_blinkShown(1);
