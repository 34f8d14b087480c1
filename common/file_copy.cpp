// Threaded copy of one file. The data moves on a copy thread while the calling thread sleeps
// on {progress event, end of the copy} and runs the callback after every wake-up, so the
// callback always runs on the caller's thread and the disk goes on while it runs.
//
// The copy thread wakes the caller after the first chunk, then once every kSignalIntervalMs or
// every eighth of the file, whichever comes first, rather than after every chunk: every
// wake-up costs a round trip through the system, and under Wine that costs about as much as a
// chunk itself. The end of the copy wakes the caller anyway, and the caller then reports
// whatever the last signal did not, so the last progress report still gives every byte
// written. Pause and cancel are looked at before every chunk as ever. A file of one chunk,
// which no signal could precede, is copied by the caller itself (CopyFoundFile).
//
// A callback can set them only during a report. So that what it asks holds however fast the
// disk is, the copy waits for the report of its first chunk to be made, and later, at a signal
// that finds the callback of the last one still running, waits for it to return: a callback
// that asks for a pause or a cancel stops the copy within the stretch between two signals, and
// one quicker than that stretch (as a progress bar's is) never holds it.
#include "file_copy.h"
#include "copy_job.h"

#include "paths.h"

#include <windows.h>
#include <atomic>
#include "runtime/memory.h"

namespace {

const DWORD kChunkSize = COPY_CHUNK_SIZE;
// A signal is due after this long, or after this part of the file, whichever comes first: the
// progress of a large file shows in steps however fast the disk is. Each step is a round trip
// through the system for the copy thread, so there are few of them.
const DWORD kSignalIntervalMs = 10;
const unsigned kSignalsPerFile = 8;

}  // namespace

// A file's full size; a file of 4 GB or more never equals a 32-bit total, so it is never
// copied partly by mistake.
unsigned long long OpenedFileSize(HANDLE file)
{
    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    if (low == 0xFFFFFFFF && GetLastError() != NO_ERROR) return ~0ull;
    return ((unsigned long long)high << 32) | low;
}

static int IsEmpty(const char* path)
{
    return !path || !*path;
}

HANDLE OpenSourceForReading(const char* source)
{
    if (IsEmpty(source)) return INVALID_HANDLE_VALUE;
    return CreateFileA(source, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Creating a file anew empties it. A read-only target that exists loses the attribute so that
// it can be replaced.
HANDLE CreateTargetForWriting(const char* target, int notReadOnly)
{
    if (IsEmpty(target)) return INVALID_HANDLE_VALUE;
    DWORD attributes = notReadOnly ? 0xFFFFFFFF : GetFileAttributesA(target);
    if (attributes != 0xFFFFFFFF && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesA(target, attributes & ~FILE_ATTRIBUTE_READONLY);
    return CreateFileA(target, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

namespace {

// Holds the thread while the caller's callback asks for a pause; 0 when cancelled.
int WaitWhilePaused(CopyJob* job)
{
    while (*job->pause == 1) {
        if (*job->cancel == 1) return 0;
        Sleep(10);
    }
    return *job->cancel == 1 ? 0 : 1;
}

// Waits until the caller has made the report of the first signal (first) or the one it is
// making now.
void WaitForReport(CopyJob* job, int first)
{
    if (!job->takenEvent) return;
    unsigned taken = job->taken.load();
    if (!first && !job->reporting.load()) return;
    unsigned wanted = first ? 1 : taken + 1;
    while (job->taken.load() < wanted) {
        job->waiting.store(1);
        if (job->taken.load() >= wanted) break;
        WaitForSingleObject(job->takenEvent, INFINITE);
    }
    job->waiting.store(0);
}

// Moves the data chunk by chunk. A read or write that moves nothing, or a write shorter
// than its read (a full disk), ends the copy: retrying would never reach the total.
int CopyChunks(CopyJob* job, HANDLE source, HANDLE target, char* buffer)
{
    int signalled = 0;
    DWORD lastSignal = 0;
    unsigned signalledBytes = 0;
    unsigned step = job->total / kSignalsPerFile;
    while (job->copied.load() < job->total) {
        if (!WaitWhilePaused(job)) return 0;
        DWORD read = 0;
        if (!ReadFile(source, buffer, kChunkSize, &read, nullptr) || read == 0) {
            *job->failure = COPY_READ_FAILED;
            return 0;
        }
        DWORD written = 0;
        BOOL wrote = WriteFile(target, buffer, read, &written, nullptr);
        unsigned copied = job->copied.fetch_add(written) + written;
        if (!wrote || written < read) {
            *job->failure = COPY_WRITE_FAILED;
            return 0;
        }
        // The last chunk is reported by the caller when it sees the copy end.
        if (copied < job->total) {
            DWORD now = GetTickCount();
            if (!signalled || now - lastSignal >= kSignalIntervalMs || copied - signalledBytes >= step) {
                if (signalled) WaitForReport(job, 0);
                SetEvent(job->progressEvent);
                if (!signalled) WaitForReport(job, 1);
                signalled = 1;
                lastSignal = GetTickCount();
                signalledBytes = copied;
            }
        }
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
    if (!job->totalKnown) job->total = GetFileSizeBySearch(job->source);
    HANDLE source = OpenSourceForReading(job->source);
    if (source == INVALID_HANDLE_VALUE) {
        *job->failure = COPY_READ_FAILED;
        return 0;
    }
    if (!IsEmpty(job->source) && OpenedFileSize(source) != job->total) {
        *job->mismatch = 1;
        *job->failure = COPY_READ_FAILED;
        CloseHandle(source);
        return 0;
    }
    // The target is touched only once the source is open and whole: an existing file is
    // never emptied for a source that cannot be read.
    HANDLE target = CreateTargetForWriting(job->target, job->targetNotReadOnly);
    int result = 0;
    if (target == INVALID_HANDLE_VALUE) {
        *job->failure = COPY_WRITE_FAILED;
    } else {
        result = CopyChunks(job, source, target, buffer);
        if (result) CopyLastWriteTime(source, target);
        CloseHandle(target);
    }
    CloseHandle(source);
    return result;
}

char* NewBuffer()
{
    return (char*)VirtualAlloc(nullptr, kChunkSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

// The thread of a single copy.
DWORD WINAPI SingleCopyThread(void* parameter)
{
    CopyJob* job = static_cast<CopyJob*>(parameter);
    char* buffer = NewBuffer();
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
    progress.copyFailure = 0;
}

// Sleeps until the thread reports progress or the copy ends (ended is signalled); one callback
// per wake-up with the latest count, however many chunks were finished meanwhile. The end
// brings the report of the chunks since the last one, when there are any.
void ServeProgress(CopyJob& job, HANDLE ended, CopyProgress& progress, CopyCallback callback, void* context)
{
    HANDLE waitFor[2] = { job.progressEvent, ended };
    unsigned reported = 0;
    DWORD woke;
    for (;;) {
        woke = WaitForMultipleObjects(2, waitFor, FALSE, INFINITE);
        int end = woke != WAIT_OBJECT_0;
        unsigned copied = job.copied.load();
        if (!end || copied != reported) {
            progress.bytesDone = copied;
            reported = copied;
            if (!end) job.reporting.store(1);
            if (callback) callback(&progress, context);
            job.reporting.store(0);
            progress.pause = 0;
        }
        if (end) break;
        // The report of a signal is taken: a thread waiting for it goes on.
        job.taken.fetch_add(1);
        if (job.waiting.exchange(0) && job.takenEvent) SetEvent(job.takenEvent);
    }
    // Only the end (or a failed wait) leaves the loop; make sure the copy has ended, and that it
    // waits for no report any longer.
    if (woke != WAIT_OBJECT_0 + 1) {
        job.taken.store(0xFFFFFFFF);
        if (job.takenEvent) SetEvent(job.takenEvent);
        WaitForSingleObject(ended, INFINITE);
    }
}

}  // namespace

void PrepareJob(CopyJob& job, CopyProgress& progress, const char* source, const char* target, int totalKnown,
                unsigned total, int targetNotReadOnly, HANDLE progressEvent, HANDLE takenEvent)
{
    job.takenEvent = takenEvent;
    job.taken.store(0);
    job.reporting.store(0);
    job.waiting.store(0);
    job.targetNotReadOnly = targetNotReadOnly;
    ClearProgress(progress, source, target);
    job.pause = &progress.pause;
    job.cancel = &progress.cancel;
    job.source = source;
    job.target = target;
    job.totalKnown = totalKnown;
    job.total = total;
    job.copied.store(0);
    job.mismatch = &progress.sizeMismatch;
    job.failure = &progress.copyFailure;
    job.progressEvent = progressEvent;
}

namespace {

int FinalReport(CopyJob& job, CopyProgress& progress, unsigned cluster, CopyCallback callback, void* context,
                DWORD result)
{
    progress.final = 1;
    progress.bytesDone = GetSpaceOnDisk(job.total, cluster);
    // A copy that ended short of its end without a cancel, for no reason it could name (no
    // buffer, no thread), failed all the same.
    if (result != 1 && !progress.copyFailure && progress.cancel != 1) progress.copyFailure = COPY_WRITE_FAILED;
    if (callback) callback(&progress, context);
    return result == 1 ? 1 : 0;
}

// A copy on a thread of its own, which ends with it.
int CopyOnOwnThread(const char* source, const char* target, int totalKnown, unsigned total, int targetNotReadOnly,
                    CopyCallback callback, void* context)
{
    unsigned cluster = GetClusterSize(target);
    CopyProgress progress;
    CopyJob job;
    PrepareJob(job, progress, source, target, totalKnown, total, targetNotReadOnly,
               CreateEventA(nullptr, FALSE, FALSE, nullptr), CreateEventA(nullptr, FALSE, FALSE, nullptr));

    DWORD result = 0;
    if (job.progressEvent && job.takenEvent) {
        DWORD threadId = 0;
        HANDLE thread = CreateThread(nullptr, 0, SingleCopyThread, &job, 0, &threadId);
        if (thread) {
            ServeProgress(job, thread, progress, callback, context);
            if (!GetExitCodeThread(thread, &result)) result = 0;
            CloseHandle(thread);
        }
    }
    if (job.progressEvent) CloseHandle(job.progressEvent);
    if (job.takenEvent) CloseHandle(job.takenEvent);
    return FinalReport(job, progress, cluster, callback, context, result);
}

int OpensWithOtherSize(const char* source, unsigned size)
{
    HANDLE file = OpenSourceForReading(source);
    if (file == INVALID_HANDLE_VALUE) return 0;
    int changed = OpenedFileSize(file) != size;
    CloseHandle(file);
    return changed;
}

}  // namespace

// The reports of a copy made on the caller's thread are those of a copy thread's end: the
// bytes written, then the final one.
int ReportCallerCopy(CopyJob& job, CopyProgress& progress, unsigned cluster, CopyCallback callback, void* context,
                     DWORD result)
{
    unsigned copied = job.copied.load();
    if (copied && callback) {
        progress.bytesDone = copied;
        callback(&progress, context);
        progress.pause = 0;
    }
    return FinalReport(job, progress, cluster, callback, context, result);
}

namespace {

// A file of one chunk at most is copied on the caller's thread: a copy thread would report
// nothing before its end, so no callback could run meanwhile, and handing the copy over and
// back costs more than the copy of a small file itself.
int CopyOnCallerThread(const char* source, unsigned total, const char* target, int targetNotReadOnly,
                       CopyCallback callback, void* context)
{
    unsigned cluster = GetClusterSize(target);
    CopyProgress progress;
    CopyJob job;
    PrepareJob(job, progress, source, target, 1, total, targetNotReadOnly, nullptr, nullptr);
    char* buffer = (char*)AllocateBlock(kChunkSize);
    DWORD result = buffer ? (DWORD)CopyFiles(&job, buffer) : 0;
    FreeBlock(buffer);
    return ReportCallerCopy(job, progress, cluster, callback, context, result);
}

// checked: the source was opened already, and changed tells what that found.
int CountingCopy(const char* source, const char* target, int sizeKnown, unsigned size, int checked, int changed,
                 CopyCallback callback, void* context)
{
    unsigned cluster = GetClusterSize(target);
    if (!callback) return 1;
    CopyProgress progress;
    ClearProgress(progress, source, target);
    if (!IsEmpty(source)) {
        if (!sizeKnown) size = GetFileSizeBySearch(source);
        progress.sizeMismatch = checked ? changed : OpensWithOtherSize(source, size);
        progress.bytesDone = GetSpaceOnDisk(size, cluster);
    }
    progress.final = 1;
    callback(&progress, context);
    return 1;
}

}  // namespace

// ---- the copy thread of an operation ----

struct CopyThread {
    HANDLE thread;
    HANDLE start;      // auto-reset: work is waiting (none: the thread is to end)
    HANDLE done;       // auto-reset: the work has ended, with its result in result
    HANDLE progress;   // the progress event of every copy
    HANDLE taken;      // the event of every copy whose thread waits for a report
    char* buffer;
    int (*work)(CopyThread* copyThread, void* argument);
    void* argument;
    int (*otherWork)(void* argument);   // the work of StartCopyThreadWork
    DWORD result;
    int busy;          // a copy is using the thread (its callbacks included)
};

namespace {

DWORD WINAPI ServingThread(void* parameter)
{
    CopyThread* copyThread = static_cast<CopyThread*>(parameter);
    for (;;) {
        if (WaitForSingleObject(copyThread->start, INFINITE) != WAIT_OBJECT_0) return 0;
        if (!copyThread->work) return 0;
        copyThread->result = (DWORD)copyThread->work(copyThread, copyThread->argument);
        SetEvent(copyThread->done);
    }
}

int CopyWork(CopyThread* copyThread, void* job)
{
    return CopyFiles(static_cast<CopyJob*>(job), copyThread->buffer);
}

void ReleaseCopyThread(CopyThread* copyThread)
{
    if (copyThread->start) CloseHandle(copyThread->start);
    if (copyThread->done) CloseHandle(copyThread->done);
    if (copyThread->progress) CloseHandle(copyThread->progress);
    if (copyThread->taken) CloseHandle(copyThread->taken);
    if (copyThread->buffer) VirtualFree(copyThread->buffer, 0, MEM_RELEASE);
    FreeBlock(copyThread);
}

CopyThread* StartCopyThread()
{
    CopyThread* copyThread = (CopyThread*)AllocateZeroedBlock(1, sizeof(CopyThread));
    if (!copyThread) return nullptr;
    copyThread->start = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    copyThread->done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    copyThread->progress = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    copyThread->taken = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    copyThread->buffer = NewBuffer();
    if (copyThread->start && copyThread->done && copyThread->progress && copyThread->taken && copyThread->buffer) {
        DWORD threadId = 0;
        copyThread->thread = CreateThread(nullptr, 0, ServingThread, copyThread, 0, &threadId);
        if (copyThread->thread) return copyThread;
    }
    ReleaseCopyThread(copyThread);
    return nullptr;
}

int CopyOnCopyThread(CopyThread* copyThread, const char* source, unsigned total, const char* target,
                     int targetNotReadOnly, CopyCallback callback, void* context)
{
    unsigned cluster = GetClusterSize(target);
    CopyProgress progress;
    CopyJob job;
    PrepareJob(job, progress, source, target, 1, total, targetNotReadOnly, copyThread->progress, copyThread->taken);
    copyThread->busy = 1;
    copyThread->work = CopyWork;
    copyThread->argument = &job;
    SetEvent(copyThread->start);
    ServeProgress(job, copyThread->done, progress, callback, context);
    int result = FinalReport(job, progress, cluster, callback, context, copyThread->result);
    copyThread->busy = 0;
    return result;
}

int OtherWork(CopyThread* copyThread, void* argument)
{
    return copyThread->otherWork(argument);
}

// The sources a counting run opens, shared between the copy thread and its caller.
struct SourceChecks {
    const char* const* sources;
    const unsigned* sizes;
    int* changed;
    unsigned count;
};

// Every second source from the first: the caller takes the others meanwhile.
int CheckWork(CopyThread*, void* argument)
{
    SourceChecks* checks = static_cast<SourceChecks*>(argument);
    for (unsigned i = 1; i < checks->count; i += 2)
        checks->changed[i] = OpensWithOtherSize(checks->sources[i], checks->sizes[i]);
    return 1;
}

}  // namespace

void CheckSourceSizes(CopyThread** copyThread, const char* const* sources, const unsigned* sizes, int* changed,
                      unsigned count)
{
    SourceChecks checks = { sources, sizes, changed, count };
    if (count > 1 && copyThread && !*copyThread) *copyThread = StartCopyThread();
    CopyThread* helper = count > 1 && copyThread && *copyThread && !(*copyThread)->busy ? *copyThread : nullptr;
    if (helper) {
        helper->busy = 1;
        helper->work = CheckWork;
        helper->argument = &checks;
        SetEvent(helper->start);
    }
    for (unsigned i = 0; i < count; i += helper ? 2 : 1) changed[i] = OpensWithOtherSize(sources[i], sizes[i]);
    if (helper) {
        WaitForSingleObject(helper->done, INFINITE);
        helper->busy = 0;
    }
}

int StartCopyThreadWork(CopyThread** copyThread, int (*work)(void* argument), void* argument)
{
    if (!copyThread) return 0;
    if (!*copyThread) *copyThread = StartCopyThread();
    CopyThread* helper = *copyThread;
    if (!helper || helper->busy) return 0;
    helper->busy = 1;
    helper->otherWork = work;
    helper->work = OtherWork;
    helper->argument = argument;
    SetEvent(helper->start);
    return 1;
}

void WaitForCopyThreadWork(CopyThread* copyThread)
{
    WaitForSingleObject(copyThread->done, INFINITE);
    copyThread->busy = 0;
}

void EndCopyThread(CopyThread* copyThread)
{
    if (!copyThread) return;
    copyThread->work = nullptr;
    SetEvent(copyThread->start);
    WaitForSingleObject(copyThread->thread, INFINITE);
    CloseHandle(copyThread->thread);
    ReleaseCopyThread(copyThread);
}

int CopyFoundFile(CopyThread** copyThread, const char* source, unsigned searchedSize, const char* target,
                  int targetNotReadOnly, CopyCallback callback, void* context, int realRun)
{
    if (!realRun) return CountingCopy(source, target, 1, searchedSize, 0, 0, callback, context);
    if (searchedSize <= kChunkSize)
        return CopyOnCallerThread(source, searchedSize, target, targetNotReadOnly, callback, context);
    if (copyThread && !*copyThread) *copyThread = StartCopyThread();
    if (copyThread && *copyThread && !(*copyThread)->busy)
        return CopyOnCopyThread(*copyThread, source, searchedSize, target, targetNotReadOnly, callback, context);
    return CopyOnOwnThread(source, target, 1, searchedSize, targetNotReadOnly, callback, context);
}

int CopyFileThreaded(const char* source, const char* target, CopyCallback callback, void* context, int realRun)
{
    if (realRun) return CopyOnOwnThread(source, target, 0, 0, 0, callback, context);
    return CountingCopy(source, target, 0, 0, 0, 0, callback, context);
}

int CountCheckedFile(const char* source, unsigned searchedSize, int sizeChanged, const char* target,
                     CopyCallback callback, void* context)
{
    return CountingCopy(source, target, 1, searchedSize, 1, sizeChanged, callback, context);
}
