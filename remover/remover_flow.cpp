#include "remover_flow.h"

#include "detection_run.h"
#include "log_damage.h"
#include "paths.h"
#include "remover_args.h"
#include "remover_dialogs.h"
#include "remover_ids.h"
#include "remover_restart.h"
#include "remover_state.h"
#include "remover_strings.h"
#include "restart.h"
#include "runtime/memory.h"
#include "system_folders.h"
#include "text_format.h"

namespace {

const char* OrEmpty(const char* text) { return text ? text : ""; }

void ShowMessage(const char* text, const char* caption, UINT buttons)
{
    MessageBoxA(nullptr, OrEmpty(text), caption, buttons);
}

// Loads the string table named by "/s:"; without one the run is silent.
void LoadStrings(const char* commandLine)
{
    if (!ReadArgument(commandLine, "/s:", g_stringsPath)) return;
    if (!FileExists(g_stringsPath)) {
        g_stringsPath[0] = '\0';
    } else if (!LoadRemoverStrings(g_stringsPath)) {
        // Clearing the path makes the run silent and leaves RemoverCleanup without the file's
        // name, so a table that fails to load is deleted here.
        DeleteFileA(g_stringsPath);
        g_stringsPath[0] = '\0';
    }
}

// Asks the user what to do with files in use; 0 when the user cancelled.
int DecideFilesInUse()
{
    // A silent run goes on with g_restartChosen at 0, so the undo pass leaves files in use where
    // they are.
    if (!RemoverInteractive() || !g_inUseList) return 1;
    HideProgressWindow();
    int answer = ShowRestartDialog();
    // Cancel ends the removal: the progress window goes without being shown again.
    if (answer == IDC_RESTART_CANCEL) {
        CloseProgressWindow();
        return 0;
    }
    ShowProgressWindowAgain();
    if (answer == IDC_RESTART_UNINSTALL) g_restartChosen = 1;
    return 1;
}

unsigned CountOf(const PathSet* set)
{
    unsigned n = 0;
    for (; set; set = set->next) ++n;
    return n;
}

// Before anything is removed: a log that is damaged, or that names what is not the game's, is
// told, with what can still be removed, and the player chooses; 0 when the player cancelled.
// A silent removal goes on with what it can remove.
int DecideDamage(const char* logList, unsigned* refusedShown)
{
    LogDamage damage;
    FindLogDamage(logList, &damage);
    *refusedShown = 0;
    if (!RemoverInteractive() || (!damage.damagedLines && !g_refusedList)) return 1;
    HideProgressWindow();
    int answer = ShowDamagedDialog(damage.damagedLines != 0, 0);
    if (answer != IDC_DAMAGED_GO_ON) {
        CloseProgressWindow();
        return 0;
    }
    *refusedShown = CountOf(g_refusedList);
    ShowProgressWindowAgain();
    return 1;
}

void ShowFormatted(const char* format, const char* caption, UINT buttons, int* answer)
{
    char text[REMOVER_TEXT_SIZE];
    FormatWithName(text, sizeof text, format, g_programName);
    int a = MessageBoxA(nullptr, text, caption, buttons);
    if (answer) *answer = a;
}

int Finish()
{
    RemoverCleanup();
    return 0;
}

}  // namespace

// Works on a copy, since the name is cut in place and the engine still needs the full log path.
// Only the last dot counts: C:\Apps\Tool 1.2.log gives "Tool 1.2". A drive root gives an empty
// name.
void MakeProgramName(const char* logPath, char* out, unsigned outSize)
{
    out[0] = '\0';
    if (IsDriveRoot(logPath)) return;
    char longPath[REMOVER_ARG_SIZE];
    lstrcpynA(longPath, logPath, sizeof longPath);
    unsigned capacity = sizeof longPath;
    GetLongPath(longPath, &capacity);
    char* separator = FindLastSeparator(longPath);
    char* name = separator ? separator + 1 : longPath;
    char* lastDot = nullptr;
    for (char* p = name; *p; p = NextChar(p)) {
        if (*p == '.') lastDot = p;
    }
    if (lastDot) *lastDot = '\0';
    lstrcpynA(out, name, outSize);
}

void RemoverCallback(UndoInfo* info, int undo, void*)
{
    if (!info) return;
    // Never undone by the engine, whatever is answered here: only listed.
    if (info->status == UNDO_REFUSED) {
        PathSetAdd(&g_refusedList, info->path);
        return;
    }
    if (!undo) {
        if (info->status == UNDO_IN_USE) PathSetAdd(&g_inUseList, info->path);
        if (info->status != UNDO_MISSING) ++g_removableCount;
        return;
    }
    int leave = info->status == UNDO_CANNOT_REMOVE || (info->status == UNDO_IN_USE && !g_restartChosen);
    if (leave) {
        PathSetAdd(&g_errorList, info->path);
        info->skip = 1;
    }
}

void RemoverCleanup()
{
    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    // A length equal to the buffer size means a cut path, which could name another file.
    if (n > 0 && n < sizeof self) ScheduleReplace(nullptr, self, nullptr, nullptr, 1);
    DeleteFileA(g_stringsPath);
}

int RunRemover(const char* commandLine)
{
    LoadStrings(commandLine);
    int interactive = RemoverInteractive();
    if (!ReadArgument(commandLine, "/u:", g_logPath)) {
        if (interactive) ShowMessage(szUsage, nullptr, MB_OK);
        return Finish();
    }
    if (!g_logPath[0]) {
        ShowMessage(szUsage, nullptr, MB_OK);
        return Finish();
    }
    MakeProgramName(g_logPath, g_programName, sizeof g_programName);
    // The system's folders, which every record is checked against, are looked up while the
    // question waits for the player.
    StartFindingSystemFolders();

    DetectionRun detection = {};
    if (interactive) {
        // So is the detection pass, which changes nothing: a No throws its lists away.
        StartDetection(&detection, g_logPath, RemoverCallback);
        int answer = 0;
        ShowFormatted(szDeleteQ, szWarning, MB_YESNO, &answer);
        if (answer == IDNO) {
            char* unused = FinishDetection(&detection, g_logPath, RemoverCallback);
            if (unused) FreeBlock(unused);
            return Finish();
        }
        StartProgressWindow();
    }

    char* logList = FinishDetection(&detection, g_logPath, RemoverCallback);
    if (!logList || !logList[0]) {
        if (interactive) CloseProgressWindow();
        ShowMessage(szInvalidLogfile, szInformation, MB_OK);
        return Finish();
    }
    unsigned refusedShown = 0;
    if (!DecideDamage(logList, &refusedShown)) return Finish();
    if (!DecideFilesInUse()) return Finish();

    UninstallFromLog(logList, nullptr, RemoverCallback, nullptr);
    CloseProgressWindow();
    if (!interactive) return Finish();

    // What only the undo pass met (the logs the first one names) is told after it.
    if (CountOf(g_refusedList) > refusedShown) ShowDamagedDialog(0, 1);
    if (g_errorList) ShowErrorsDialog();
    if (g_restartChosen) {
        int answer = ShowRestartNowDialog();
        RemoverCleanup();
        if (answer != IDC_RESTARTNOW_NOW) return 0;
        RequestSystemRestart();
    }
    if (!g_errorList) ShowFormatted(szDeleted, szInformation, MB_OK, nullptr);
    return Finish();
}
