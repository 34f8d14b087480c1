#include "entry_batches.h"

#include "file_copy.h"
#include "file_copiers.h"
#include "install_session.h"
#include "paths.h"
#include "read_ahead.h"
#include "runtime/memory.h"

namespace {

// Both runs take the entries of a search in batches. A counting run opens the sources of a
// batch together, half of them on the operation's copy thread, before its entries are
// counted; a real run has the sources of a batch's small files read ahead on that thread
// while its entries are installed.
enum { ENTRY_BATCH = 32 };

struct EntryBatch {
    WIN32_FIND_DATAA entries[ENTRY_BATCH];
    char sources[ENTRY_BATCH][MAX_PATH];
    const char* listed[ENTRY_BATCH];
    unsigned sizes[ENTRY_BATCH];
    int changed[ENTRY_BATCH];
    int place[ENTRY_BATCH];   // the entry's place among the listed sources, or -1
};

// Lists the sources of the batch's file entries (with smallOnly, of one chunk at most); returns
// how many.
unsigned ListBatchSources(const CopyLevel* level, EntryBatch* batch, unsigned count, int smallOnly)
{
    unsigned listed = 0;
    for (unsigned i = 0; i < count; ++i) {
        const WIN32_FIND_DATAA* entry = &batch->entries[i];
        char target[MAX_PATH], name[MAX_PATH];
        batch->place[i] = -1;
        if ((entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (smallOnly && IsLargeFile(entry)) ||
            !EntryPaths(level, entry, batch->sources[i], target, name))
            continue;
        batch->place[i] = (int)listed;
        batch->listed[listed] = batch->sources[i];
        batch->sizes[listed] = entry->nFileSizeLow;
        ++listed;
    }
    return listed;
}

// The counting run's batch: the sources are opened (those InstallEntry reports with their
// source), then the entries counted.
int CountBatch(CopyContext* context, CopyLevel* level, EntryBatch* batch, unsigned count, int result)
{
    unsigned listed = ListBatchSources(level, batch, count, 0);
    CheckSourceSizes(&context->copyThread, batch->listed, batch->sizes, batch->changed, listed);
    for (unsigned i = 0; i < count && result != INSTALL_CANCELLED; ++i) {
        context->sourceChecked = batch->place[i] >= 0;
        context->sourceChanged = context->sourceChecked ? batch->changed[batch->place[i]] : 0;
        result = InstallEntry(context, &batch->entries[i], level, result);
        context->sourceChecked = 0;
    }
    return result;
}

// The real run's batch: its records are one run of the session's. On more than one processor
// its new small files are copied on two threads; otherwise the sources of its small files are
// read ahead, each taken in its entry's turn whether the entry copies it or not. The copies and
// the reading have ended, and the run too, before a large file, whose copy takes a while on the
// copy thread.
int InstallBatch(CopyContext* context, CopyLevel* level, EntryBatch* batch, unsigned count, int result)
{
    InstallSession* session = context->session;
    FileCopiers copiers;
    int twoCopiers = StartFileCopiers(&copiers, context, level);
    unsigned listed = twoCopiers ? 0 : ListBatchSources(level, batch, count, 1);
    ReadAhead* ahead = listed > 1 ? StartReadAhead(&context->copyThread, batch->listed, batch->sizes, listed) : nullptr;
    BeginLogAppendRun(session);
    for (unsigned i = 0; i < count && result != INSTALL_CANCELLED; ++i) {
        const WIN32_FIND_DATAA* entry = &batch->entries[i];
        if (IsLargeFile(entry)) {
            if (twoCopiers) result = FinishCopies(&copiers, result);
            if (result == INSTALL_CANCELLED) break;
            EndReadAhead(ahead);
            ahead = nullptr;
            EndLogAppendRun(session);
        }
        if (twoCopiers) {
            result = InstallWithCopiers(&copiers, entry, result);
            continue;
        }
        int place = batch->place[i];
        context->readSource = ahead && place >= 0 ? TakeReadSource(ahead, (unsigned)place) : nullptr;
        result = InstallEntry(context, entry, level, result);
        if (context->readSource) ReleaseReadSource(ahead);
        context->readSource = nullptr;
    }
    if (twoCopiers) result = FinishCopies(&copiers, result);
    EndLogAppendRun(session);
    EndReadAhead(ahead);
    if (twoCopiers) EndFileCopiers(&copiers);
    return result;
}

}  // namespace

int InstallInBatches(CopyContext* context, HANDLE find, WIN32_FIND_DATAA* entry, CopyLevel* level, int result)
{
    EntryBatch* batch = (EntryBatch*)AllocateBlock(sizeof(EntryBatch));
    if (!batch) return InstallEntries(context, find, entry, level, result);
    int real = context->session->real;
    int more = 1;
    while (more && result != INSTALL_CANCELLED) {
        unsigned count = 0;
        while (more && count < ENTRY_BATCH) {
            int cut = real && IsLargeFile(entry);
            if (IsRealEntryName(entry->cFileName)) batch->entries[count++] = *entry;
            more = FindNextFileA(find, entry);
            if (cut) break;
        }
        result = real ? InstallBatch(context, level, batch, count, result) : CountBatch(context, level, batch, count, result);
    }
    FreeBlock(batch);
    return result;
}
