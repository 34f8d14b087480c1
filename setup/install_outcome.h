// What an installation met that the wizard must tell: the first failure that makes it
// incomplete (a file of the medium that could not be read whole, a file or folder of the game
// that could not be written or made, a player's file or folder standing where the game puts the
// other kind), which abandons and rolls it back; and whether a file in use was left for the next
// restart, which the Finish page says. The progress callback and the worker note them on the
// worker's thread; the copy page and the Finish page read them once the worker has ended.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <atomic>

#include "install_session.h"

enum {
    FAILURE_NONE = 0,
    FAILURE_MEDIUM = 1,            // szMediumUnreadable
    FAILURE_WRITE = 2,             // szCannotWrite
    FAILURE_FILE_IN_THE_WAY = 3,   // szFileInTheWay, with g_failurePath
    FAILURE_FOLDER_IN_THE_WAY = 4  // szFolderInTheWay, with g_failurePath
};

extern std::atomic<int> g_installFailure;
extern char g_failurePath[MAX_PATH];
extern std::atomic<int> g_restartNeeded;

// At the start of an installing run.
void ClearInstallOutcome();
// A report of a real run: notes the failure it tells of (the first one counts) and a file left
// for the restart. 1 when the installation must be abandoned.
int NoteReportedOutcome(const InstallProgress* progress);
// The result of an operation of a real run (a missing source reaches no report of an item).
void NoteStepResult(int status);
// The message of the failure, formatted into the buffer.
const char* InstallFailureText(char* buffer, size_t size);
// The Finish page's text: szFinish, and szRestartNeeded after it when a restart is needed.
const char* FinishText(char* buffer, size_t size);
