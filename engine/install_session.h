// The install session: an open install log with its records and a hash index, the options of
// the install operations, and the recording of every installed item. Also the install
// operations' progress record and callback.
#pragma once
#include <windows.h>
#include "install_log.h"

// Status codes of the install engine.
enum {
    INSTALL_OK = 0,
    INSTALL_LOG_IN_USE = 1,
    INSTALL_NOT_FOUND = 2,
    INSTALL_NO_MEMORY = 3,
    INSTALL_BAD_OPTION = 4,
    INSTALL_NO_SESSION = 5,
    INSTALL_REPLACED = 6,
    INSTALL_RESTART = 7,
    INSTALL_CANCELLED = 9,
    INSTALL_CANNOT_WRITE = 10,
    INSTALL_NOT_A_LOG = 12,
    INSTALL_NO_SOURCE = 13,
    INSTALL_SKIPPED = 14,
    INSTALL_SYSTEM_ERROR = 15,
    INSTALL_DISK_FULL = 16,     // opening: the new log could not be written, its disk is full
    // A file of the player's stands where the installation puts a folder, or a folder where it
    // puts a file: it is kept, and the item fails (the report's target names it).
    INSTALL_IN_THE_WAY = 17
};

// Option codes.
enum {
    INSTALL_OPT_SOURCE = 1,
    INSTALL_OPT_DEST = 2,
    INSTALL_OPT_REAL = 3,
    INSTALL_OPT_CALLBACK = 4,
    INSTALL_OPT_USERDATA = 5
};

// Install flags.
enum {
    INSTALL_CHECK_VERSION = 1,
    INSTALL_CHECK_TIME = 2,
    INSTALL_SUBFOLDERS = 4,
    INSTALL_SHARED = 8
};

struct InstallSession;

struct InstallProgress {
    InstallSession* session;
    unsigned stepBytes;
    unsigned deletedBytes;
    unsigned pendingBytes;
    char* source;
    char* target;
    int status;
    volatile int* cancelFlag;
    volatile int* pauseFlag;
    int fileDone;
    int stepComplete;
};

typedef void (*InstallCallback)(InstallProgress* progress, void* userData);

struct IndexEntry {
    IndexEntry* next;
    LogRecord* record;
};

// The index entries of a session come in blocks, one heap block for many records.
struct IndexBlock;
struct SharedValueFound;   // session_undo.h
struct LinkSaves;          // shortcuts.h

struct InstallSession {
    LogRecord* records;
    IndexEntry* index[RECORD_HASH_SIZE];
    HANDLE file;
    unsigned readPosition;
    char logPath[MAX_PATH];
    char sourceFolder[MAX_PATH];
    char destFolder[MAX_PATH];
    int real;
    InstallCallback callback;
    int logType;
    void* userData;
    IndexBlock* indexBlocks;   // where the index entries live, newest block first
    unsigned openedSize;       // the log's end when the session opened it (13 for a log it made):
                               // the session's own records lie after it
    SharedValueFound* sharedFound;   // SharedDLLs values as the session found them (session_undo.h)
    // A run of records in a row (BeginLogAppendRun) and the append lock it keeps meanwhile.
    int appendRun;
    int appendLockHeld;
    unsigned lockTakenAt;      // GetTickCount of the taking
    unsigned recordsUnderLock;
    LinkSaves* linkSaves;      // the link saves running beside the installation, or null
};

InstallSession* OpenInstallLog(const char* logPath, int* status);
int CloseInstallLog(InstallSession* session);
int SetInstallOption(InstallSession* session, int option, const void* value);
void* GetInstallOption(InstallSession* session, int option);
int IsRecordLogged(InstallSession* session, const char* text);
int AppendLogRecord(InstallSession* session, const char* text);
void LogInstalledItem(InstallSession* session, const char* path, int shared, int existed);
void FlushLogRecords(InstallSession* session);
// A run of records in a row (the files of a folder) keeps the log's append lock from one record
// to the next instead of taking it for each. Another writer waits a moment at most: the lock
// is let go after a few milliseconds or records, for the record after them, at the end of the
// run, and whenever LetLogWritersIn is called. Records and their order stay as without a run.
void BeginLogAppendRun(InstallSession* session);
void EndLogAppendRun(InstallSession* session);
// Lets go of a lock the run holds at once (the run goes on): a callback that is about to wait,
// a question on screen or a long copy, calls it, so that no other program waits for it.
void LetLogWritersIn(InstallSession* session);

// The SharedDLLs key under HKEY_LOCAL_MACHINE that holds the shared-file reference counts.
extern const char kSharedDllsKey[];
