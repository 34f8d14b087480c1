// Threaded copy of one file. The data moves on a copy thread of its own while the calling
// thread sleeps on {progress event, thread} and runs the callback after every wake-up, so the
// callback always runs on the caller's thread and a slow callback never slows the disk.
#include "file_copy.h"

#include "paths.h"

#include <windows.h>
#include <atomic>

namespace {

const DWORD kChunkSize = 65536;

// The block shared with the copy thread for the duration of one call.
struct CopyJob {
    volatile int* pause;
    volatile int* cancel;
    const char* source;
    const char* target;
    HANDLE progressEvent;
    unsigned total;                  // source size by directory search; set by the thread
    std::atomic<unsigned> copied;    // bytes written so far; advanced by the thread
    volatile int* mismatch;
};

// A file's full size; a file of 4 GB or more never equals a 32-bit total, so it is never
// copied partly by mistake.
unsigned long long OpenedFileSize(HANDLE file)
{
    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    if (low == 0xFFFFFFFF && GetLastError() != NO_ERROR) return ~0ull;
    return ((unsigned long long)high << 32) | low;
}

int IsEmpty(const char* path)
{
    return !path || !*path;
}

HANDLE OpenSourceForReading(const char* source)
{
    if (IsEmpty(source)) return INVALID_HANDLE_VALUE;
    return CreateFileA(source, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A read-only target that exists loses the attribute so that it can be replaced.
HANDLE CreateTargetForWriting(const char* target)
{
    if (IsEmpty(target)) return INVALID_HANDLE_VALUE;
    DWORD attributes = GetFileAttributesA(target);
    if (attributes != 0xFFFFFFFF && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesA(target, attributes & ~FILE_ATTRIBUTE_READONLY);
    return CreateFileA(target, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Holds the thread while the caller's callback asks for a pause; 0 when cancelled.
int WaitWhilePaused(CopyJob* job)
{
    while (*job->pause == 1) {
        if (*job->cancel == 1) return 0;
        Sleep(10);
    }
    return *job->cancel == 1 ? 0 : 1;
}

// Moves the data chunk by chunk. A read or write that moves nothing, or a write shorter
// than its read (a full disk), ends the copy: retrying would never reach the total.
int CopyChunks(CopyJob* job, HANDLE source, HANDLE target, char* buffer)
{
    while (job->copied.load() < job->total) {
        if (!WaitWhilePaused(job)) return 0;
        DWORD read = 0;
        if (!ReadFile(source, buffer, kChunkSize, &read, nullptr) || read == 0) return 0;
        DWORD written = 0;
        BOOL wrote = WriteFile(target, buffer, read, &written, nullptr);
        job->copied.fetch_add(written);
        SetEvent(job->progressEvent);
        if (!wrote || written < read) return 0;
    }
    return 1;
}

// The target gets the source's last-write time; creation and access times stay its own.
void CopyLastWriteTime(HANDLE source, HANDLE target)
{
    FILETIME created, accessed, written;
    if (GetFileTime(source, &created, &accessed, &written))
        SetFileTime(target, nullptr, nullptr, &written);
}

int CopyFiles(CopyJob* job, char* buffer)
{
    job->total = GetFileSizeBySearch(job->source);
    HANDLE source = OpenSourceForReading(job->source);
    HANDLE target = CreateTargetForWriting(job->target);
    int result = 0;
    if (source != INVALID_HANDLE_VALUE && !IsEmpty(job->source) && OpenedFileSize(source) != job->total)
        *job->mismatch = 1;
    if (!*job->mismatch && source != INVALID_HANDLE_VALUE && target != INVALID_HANDLE_VALUE) {
        SetFilePointer(target, 0, nullptr, FILE_BEGIN);
        SetEndOfFile(target);
        SetFilePointer(source, 0, nullptr, FILE_BEGIN);
        result = CopyChunks(job, source, target, buffer);
        if (result) CopyLastWriteTime(source, target);
    }
    if (source != INVALID_HANDLE_VALUE) CloseHandle(source);
    if (target != INVALID_HANDLE_VALUE) CloseHandle(target);
    return result;
}

DWORD WINAPI CopyThread(void* parameter)
{
    CopyJob* job = static_cast<CopyJob*>(parameter);
    char* buffer = (char*)VirtualAlloc(nullptr, kChunkSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!buffer) return 0;
    int result = CopyFiles(job, buffer);
    VirtualFree(buffer, 0, MEM_RELEASE);
    return (DWORD)result;
}

void ClearProgress(CopyProgress& progress, const char* source, const char* target)
{
    progress.source = source;
    progress.target = target;
    progress.bytesDone = 0;
    progress.cancel = 0;
    progress.pause = 0;
    progress.final = 0;
    progress.sizeMismatch = 0;
}

// Sleeps until the thread reports a chunk or ends; one callback per wake-up, however many
// chunks were finished meanwhile.
void ServeProgress(CopyJob& job, HANDLE thread, CopyProgress& progress, CopyCallback callback, void* context)
{
    HANDLE waitFor[2] = { job.progressEvent, thread };
    for (;;) {
        DWORD woke = WaitForMultipleObjects(2, waitFor, FALSE, INFINITE);
        if (woke != WAIT_OBJECT_0) break;
        ResetEvent(job.progressEvent);
        progress.bytesDone = job.copied.load();
        if (callback) callback(&progress, context);
        progress.pause = 0;
    }
    // Only the thread's end (or a failed wait) leaves the loop; make sure it has ended.
    WaitForSingleObject(thread, INFINITE);
}

int RealCopy(const char* source, const char* target, CopyCallback callback, void* context)
{
    unsigned cluster = GetClusterSize(target);
    CopyProgress progress;
    ClearProgress(progress, source, target);

    CopyJob job;
    job.pause = &progress.pause;
    job.cancel = &progress.cancel;
    job.source = source;
    job.target = target;
    job.total = 0;
    job.copied.store(0);
    job.mismatch = &progress.sizeMismatch;
    job.progressEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);

    DWORD result = 0;
    if (job.progressEvent) {
        DWORD threadId = 0;
        HANDLE thread = CreateThread(nullptr, 0, CopyThread, &job, 0, &threadId);
        if (thread) {
            ServeProgress(job, thread, progress, callback, context);
            if (!GetExitCodeThread(thread, &result)) result = 0;
            CloseHandle(thread);
        }
        CloseHandle(job.progressEvent);
    }

    progress.final = 1;
    progress.bytesDone = GetSpaceOnDisk(job.total, cluster);
    if (callback) callback(&progress, context);
    return result == 1 ? 1 : 0;
}

int CountingCopy(const char* source, const char* target, CopyCallback callback, void* context)
{
    unsigned cluster = GetClusterSize(target);
    if (!callback) return 1;
    CopyProgress progress;
    ClearProgress(progress, source, target);
    if (!IsEmpty(source)) {
        unsigned size = GetFileSizeBySearch(source);
        HANDLE file = OpenSourceForReading(source);
        if (file != INVALID_HANDLE_VALUE) {
            if (OpenedFileSize(file) != size) progress.sizeMismatch = 1;
            CloseHandle(file);
        }
        progress.bytesDone = GetSpaceOnDisk(size, cluster);
    }
    progress.final = 1;
    callback(&progress, context);
    return 1;
}

}  // namespace

int CopyFileThreaded(const char* source, const char* target, CopyCallback callback, void* context, int realRun)
{
    if (realRun) return RealCopy(source, target, callback, context);
    return CountingCopy(source, target, callback, context);
}
