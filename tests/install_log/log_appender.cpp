// Another program appending to a log:
//   log_appender LOG TAG COUNT EVENT [held | run]
// waits until the named event is set, then appends COUNT records of the paths c:\TAG\0 to
// c:\TAG\<COUNT-1>, each through an append of its own (with "held": each through the one
// handle it holds open, as an install session does; with "run": through an install session,
// in one run of records that keeps the append lock, a few milliseconds apart as the copies of
// a folder's files are, for longer than another writer waits for the lock), and ends with 0; 1
// when an append failed, 2 for wrong arguments.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "install_log.h"
#include "install_session.h"

int main(int argc, char** argv)
{
    if (argc < 5) return 2;
    HANDLE file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    int type = ReadLogType(file);
    CloseHandle(file);
    HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, argv[4]);
    if (!go || WaitForSingleObject(go, 30000) != WAIT_OBJECT_0) return 2;
    int count = atoi(argv[3]);
    if (argc > 5 && strcmp(argv[5], "run") == 0) {
        InstallSession* session = OpenInstallLog(argv[1], nullptr);
        if (!session) return 2;
        int status = INSTALL_OK;
        DWORD pause = 6000 / (DWORD)(count > 0 ? count : 1) + 1;
        BeginLogAppendRun(session);
        for (int i = 0; i < count && status == INSTALL_OK; ++i) {
            char record[128];
            snprintf(record, sizeof record, "01bda4e7c5d96000:delete::\"c:\\\\%s\\\\%d\"", argv[2], i);
            status = AppendLogRecord(session, record);
            Sleep(pause);
        }
        EndLogAppendRun(session);
        CloseInstallLog(session);
        return status == INSTALL_OK ? 0 : 1;
    }
    HANDLE held = INVALID_HANDLE_VALUE;
    if (argc > 5 && strcmp(argv[5], "held") == 0) {
        held = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held == INVALID_HANDLE_VALUE) return 2;
    }
    for (int i = 0; i < count; ++i) {
        char record[128];
        snprintf(record, sizeof record, "01bda4e7c5d96000:delete::\"c:\\\\%s\\\\%d\"", argv[2], i);
        const char* text = record;
        int status = held != INVALID_HANDLE_VALUE ? AppendRecordsToHandle(held, type, &text, 1, nullptr)
                                                  : AppendRecordToFile(argv[1], type, record);
        if (status != LOG_OK) return 1;
    }
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    return 0;
}
