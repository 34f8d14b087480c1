// What the copy of one file shares between the files of the copy service: the block of one
// copy and the steps every copy takes; private to common/.
#pragma once
#include <windows.h>
#include <atomic>

#include "file_copy.h"

// The block shared with the copy thread for the duration of one copy.
struct CopyJob {
    volatile int* pause;
    volatile int* cancel;
    const char* source;
    const char* target;
    HANDLE progressEvent;            // auto-reset: set by the thread when it reports progress
    HANDLE takenEvent;               // auto-reset: set by the caller when the thread waits for a report
    std::atomic<unsigned> taken;     // progress reports the caller has made so far
    std::atomic<int> reporting;      // the caller is in the callback of a progress report
    std::atomic<int> waiting;        // the thread waits for a report to be made
    int totalKnown;                  // the total comes from the caller's directory search
    int targetNotReadOnly;           // the caller knows the target has no read-only attribute
    unsigned total;                  // source size by directory search
    std::atomic<unsigned> copied;    // bytes written so far; advanced by the thread
    volatile int* mismatch;
    volatile int* failure;           // why the copy failed (COPY_READ_FAILED, COPY_WRITE_FAILED)
};

unsigned long long OpenedFileSize(HANDLE file);
HANDLE OpenSourceForReading(const char* source);
// notReadOnly: the caller knows the target has no read-only attribute to clear.
HANDLE CreateTargetForWriting(const char* target, int notReadOnly);
void PrepareJob(CopyJob& job, CopyProgress& progress, const char* source, const char* target, int totalKnown,
                unsigned total, int targetNotReadOnly, HANDLE progressEvent, HANDLE takenEvent);
// The bytes written (when any), then the final report; returns the copy's result.
int ReportCallerCopy(CopyJob& job, CopyProgress& progress, unsigned cluster, CopyCallback callback, void* context,
                     DWORD result);
