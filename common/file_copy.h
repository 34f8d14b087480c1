// Copy of one file on a copy thread, in 64 KiB chunks, with progress, pause and cancel.
#pragma once

enum { COPY_CHUNK_SIZE = 65536 };

struct CopyProgress {
    const char* source;
    const char* target;
    unsigned bytesDone;          // during the copy: bytes written; final call: space on disk
    volatile int cancel;         // set to 1 by the callback to stop the copy
    volatile int pause;          // set to 1 by the callback to hold the copy; reset after every call
    int final;                   // 1 in the last call
    volatile int sizeMismatch;   // 1 when the source's size changed since the directory search
    volatile int copyFailure;    // in the final call of a real copy that failed: why (below); 0
                                 // when it was copied whole or cancelled
};

enum {
    COPY_READ_FAILED = 1,    // the source could not be opened or read whole (a medium gone, a
                             // file held by another program, a source cut short or changed)
    COPY_WRITE_FAILED = 2    // the target could not be made or written whole
};

typedef void (*CopyCallback)(CopyProgress* progress, void* context);

// realRun non-zero copies (1 when the whole file was copied, 0 otherwise); zero only counts:
// one callback with the space the file will take on the target's drive, result 1.
int CopyFileThreaded(const char* source, const char* target, CopyCallback callback, void* context, int realRun);

// A copy thread that one operation keeps for all its copies, one after another, instead of
// starting a thread for every file.
struct CopyThread;

// CopyFileThreaded of a source whose size the directory search that found it has just given
// (searchedSize), which the copy takes instead of searching again. A file of one 64 KiB chunk
// at most is copied on the calling thread, since no report could come before its end. A
// larger one runs on *copyThread, started here at the first one (*copyThread null before it);
// a copy that finds that thread busy (one started from a callback of another copy on it) or
// cannot start it runs on a thread of its own, and so does every copy when copyThread is null.
// targetNotReadOnly: the caller has just seen that the target is missing, or made it itself,
// so no read-only attribute needs clearing.
int CopyFoundFile(CopyThread** copyThread, const char* source, unsigned searchedSize, const char* target,
                  int targetNotReadOnly, CopyCallback callback, void* context, int realRun);
// Ends the copy thread (between two copies); null is no thread.
void EndCopyThread(CopyThread* copyThread);
// Other work of the operation on its copy thread (started here when there is none) while the
// caller goes on: 1 once work(argument) runs there, 0 when the thread is busy or cannot be
// started. WaitForCopyThreadWork waits for it to end; the thread is busy until then.
int StartCopyThreadWork(CopyThread** copyThread, int (*work)(void* argument), void* argument);
void WaitForCopyThreadWork(CopyThread* copyThread);

// A source of one chunk at most, read whole before its copy (read_ahead.h): its bytes and
// last-write time, or why it could not be read, as the copy itself would have found it.
struct ReadSource {
    char* bytes;
    unsigned length;
    unsigned writtenLow, writtenHigh;   // the last-write time, when timeKnown
    int timeKnown;
    int failure;                        // COPY_READ_FAILED, or 0 when it was read whole
    int sizeChanged;                    // it opened with another size than the search's
};
// CopyFoundFile of such a source: the same target, reports and result, the reading left out.
int CopyReadSource(const ReadSource* read, const char* source, unsigned searchedSize, const char* target,
                   int targetNotReadOnly, CopyCallback callback, void* context);
// CopyReadSource in its two halves, so that the target can be written on one thread and the
// copy reported later on another: the write makes the target and says how it went, the report
// makes the reports and returns what CopyReadSource would have.
struct WrittenCopy {
    unsigned size;       // the search's size of the source
    unsigned copied;     // bytes written
    int result;          // 1 when the target was written whole
    int failure;         // COPY_READ_FAILED, COPY_WRITE_FAILED or 0
    int sizeChanged;     // the source opened with another size than the search's
};
void WriteFromReadSource(const ReadSource* read, unsigned searchedSize, const char* target, int targetNotReadOnly,
                         WrittenCopy* written);
int ReportWrittenCopy(const WrittenCopy* written, const char* source, const char* target, CopyCallback callback,
                      void* context);
// Reads the source whole into read->bytes (COPY_CHUNK_SIZE bytes) as a copy's reading would:
// opened, its size compared with the search's, read and its time taken, closed again.
void ReadWholeSource(const char* source, unsigned searchedSize, ReadSource* read);

// The open of every source that a counting run makes, for several sources at once: changed[i]
// is 1 when source i opens and its size differs from sizes[i] (the directory search's). The
// copy thread (started here when there is none) opens every second source while the caller
// opens the others, which under Wine takes little more than half as long.
void CheckSourceSizes(CopyThread** copyThread, const char* const* sources, const unsigned* sizes, int* changed,
                      unsigned count);
// The counting run's report (CopyFoundFile with realRun 0) for a source whose open
// CheckSourceSizes has made already; sizeChanged is what it found.
int CountCheckedFile(const char* source, unsigned searchedSize, int sizeChanged, const char* target,
                     CopyCallback callback, void* context);
