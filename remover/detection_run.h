#pragma once
// The detection pass of a removal, run while the question waits for the player. The pass
// changes nothing, so it can start before the player has said yes; its lists (filled by the
// callback) and the log list are read only after it has ended.

#include <windows.h>

#include "uninstall_engine.h"

struct DetectionRun {
    HANDLE thread;
    const char* logPath;
    UndoCallback callback;
    char* logList;
};

// Starts the pass over logPath on a thread of its own; when no thread can be started, the pass
// runs in FinishDetection instead.
void StartDetection(DetectionRun* run, const char* logPath, UndoCallback callback);

// Waits for the pass (or runs it, when it was not started) and gives its log list, which the
// caller owns; null or empty when the log could not be read.
char* FinishDetection(DetectionRun* run, const char* logPath, UndoCallback callback);
