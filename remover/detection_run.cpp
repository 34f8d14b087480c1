#include "detection_run.h"

namespace {

DWORD WINAPI DetectOnThread(void* parameter)
{
    DetectionRun* run = (DetectionRun*)parameter;
    UninstallFromLog(run->logPath, &run->logList, run->callback, nullptr);
    return 0;
}

}  // namespace

void StartDetection(DetectionRun* run, const char* logPath, UndoCallback callback)
{
    run->logPath = logPath;
    run->callback = callback;
    run->logList = nullptr;
    DWORD id;
    run->thread = CreateThread(nullptr, 0, DetectOnThread, run, 0, &id);
}

char* FinishDetection(DetectionRun* run, const char* logPath, UndoCallback callback)
{
    if (run->thread) {
        // The thread's end orders its writes (the lists and the log list) before the reads here.
        WaitForSingleObject(run->thread, INFINITE);
        CloseHandle(run->thread);
        run->thread = nullptr;
        return run->logList;
    }
    char* logList = nullptr;
    UninstallFromLog(logPath, &logList, callback, nullptr);
    return logList;
}
