// Sources of one chunk at most read whole before their copy, and the writing and reports of
// such a copy: the same target, reports and result as a copy that reads as it goes.
#include "file_copy.h"
#include "copy_job.h"

#include "paths.h"

namespace {

// The target of a source read whole already, written as CopyFiles writes it.
int WriteReadSource(CopyJob* job, const ReadSource* read)
{
    if (read->failure) {
        if (read->sizeChanged) *job->mismatch = 1;
        *job->failure = read->failure;
        return 0;
    }
    HANDLE target = CreateTargetForWriting(job->target, job->targetNotReadOnly);
    if (target == INVALID_HANDLE_VALUE) {
        *job->failure = COPY_WRITE_FAILED;
        return 0;
    }
    int result = 1;
    if (read->length) {
        DWORD written = 0;
        BOOL wrote = WriteFile(target, read->bytes, read->length, &written, nullptr);
        job->copied.store(written);
        if (!wrote || written < read->length) {
            *job->failure = COPY_WRITE_FAILED;
            result = 0;
        }
    }
    if (result && read->timeKnown) {
        FILETIME written = {read->writtenLow, read->writtenHigh};
        SetFileTime(target, nullptr, nullptr, &written);
    }
    CloseHandle(target);
    return result;
}

}  // namespace

int CopyReadSource(const ReadSource* read, const char* source, unsigned searchedSize, const char* target,
                   int targetNotReadOnly, CopyCallback callback, void* context)
{
    WrittenCopy written;
    WriteFromReadSource(read, searchedSize, target, targetNotReadOnly, &written);
    return ReportWrittenCopy(&written, source, target, callback, context);
}

void WriteFromReadSource(const ReadSource* read, unsigned searchedSize, const char* target, int targetNotReadOnly,
                         WrittenCopy* written)
{
    CopyProgress progress;
    CopyJob job;
    PrepareJob(job, progress, nullptr, target, 1, searchedSize, targetNotReadOnly, nullptr, nullptr);
    written->result = WriteReadSource(&job, read);
    written->size = searchedSize;
    written->copied = job.copied.load();
    written->failure = progress.copyFailure;
    written->sizeChanged = progress.sizeMismatch;
}

int ReportWrittenCopy(const WrittenCopy* written, const char* source, const char* target, CopyCallback callback,
                      void* context)
{
    unsigned cluster = GetClusterSize(target);
    CopyProgress progress;
    CopyJob job;
    PrepareJob(job, progress, source, target, 1, written->size, 1, nullptr, nullptr);
    job.copied.store(written->copied);
    progress.copyFailure = written->failure;
    progress.sizeMismatch = written->sizeChanged;
    return ReportCallerCopy(job, progress, cluster, callback, context, (DWORD)written->result);
}

void ReadWholeSource(const char* source, unsigned searchedSize, ReadSource* read)
{
    read->length = 0;
    read->timeKnown = 0;
    read->failure = 0;
    read->sizeChanged = 0;
    HANDLE file = OpenSourceForReading(source);
    if (file == INVALID_HANDLE_VALUE) {
        read->failure = COPY_READ_FAILED;
        return;
    }
    if (OpenedFileSize(file) != searchedSize) {
        read->sizeChanged = 1;
        read->failure = COPY_READ_FAILED;
    }
    // Only the bytes still expected are asked for: Wine writes to every page of the buffer a
    // read is given, so asking for the whole chunk made every slot of a read-ahead resident
    // in full for files of a few KiB.
    while (!read->failure && read->length < searchedSize) {
        DWORD wanted = searchedSize - read->length, room = COPY_CHUNK_SIZE - read->length, got = 0;
        if (!ReadFile(file, read->bytes + read->length, wanted < room ? wanted : room, &got, nullptr) || got == 0)
            read->failure = COPY_READ_FAILED;
        read->length += got;
    }
    FILETIME created, accessed, written;
    if (!read->failure && GetFileTime(file, &created, &accessed, &written)) {
        read->writtenLow = written.dwLowDateTime;
        read->writtenHigh = written.dwHighDateTime;
        read->timeKnown = 1;
    }
    CloseHandle(file);
}
