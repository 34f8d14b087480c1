// Install operations that put files and folders on disk and record them in the session.
#pragma once
#include "install_session.h"
#include "file_copy.h"

// <winbase.h> declares a system function CopyContext (a thread-context copy that nothing here
// uses), which would hide the structure's name. The structure's symbol is renamed instead, so
// "CopyContext" keeps naming the structure; <windows.h> is already included above.
#define CopyContext InstallCopyContext

struct CopyContext {
    InstallSession* session;
    unsigned stepBytes;
    unsigned deletedBytes;
    unsigned pendingBytes;
    int skipped;
    int targetAccess;
    int cancel;
    int stepComplete;
    CopyThread* copyThread;   // the copy thread of the operation's real copies, once started
    int sourceChecked;        // a counting run has opened the current entry's source already,
    int sourceChanged;        // and found its size changed since the directory search
    int inTheWay;             // the current item is refused: the other kind stands at its target
    int sourceGone;           // a source folder could not be searched: the operation's source is missing
    const ReadSource* readSource;   // the current entry's source, read ahead already (or null)
    CopyThread* secondCopier; // the second thread that copies new small files, once started
    int copiersWorth;         // more than one processor: new small files are copied on two threads
};

void InitCopyContext(CopyContext* context, InstallSession* session);
// Ends the operation's copy thread; InstallFiles does so before its step-complete report.
void EndCopyContext(CopyContext* context);

int InstallFiles(InstallSession* session, const char* source, const char* destination, int flags);
int InstallItem(CopyContext* context, const char* source, const char* target, int flags);
int CreateFolderPath(CopyContext* context, const char* path, int flags, int allShared);
int CopyMatchingFiles(CopyContext* context, const char* sourcePattern, const char* targetPattern, int flags);
int CombineStatus(int a, int b);
// The CopyCallback handed to the copy and restart services; progress null means "no copy".
void ReportProgress(CopyProgress* progress, void* context);
// The report that completes an operation (the only one from which the callback may jump out).
void ReportStepComplete(CopyContext* context);
