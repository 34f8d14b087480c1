/*
 * Copies new small files on two threads in turn while the calling thread plans, records and
 * reports them. InstallWithCopiers sends a new file to the copier whose turn it is, and has both
 * copiers finish before it carries out any other entry. A copier's slot holds one file from its
 * start until FinishCopy has waited for it and reported it, so the reports keep the order of the
 * entries.
 */
#include "file_copiers.h"

#include "system_library.h"

namespace {

int CopyOneFile(void* argument)
{
    CopiedFile* file = static_cast<CopiedFile*>(argument);
    ReadWholeSource(file->plan.source, file->written.size, &file->read);
    WriteFromReadSource(&file->read, file->written.size, file->plan.target, 1, &file->written);
    return 1;
}

int FinishCopy(FileCopiers* copiers, unsigned c, int result);

// After a stop: the copy that ran beside the stopped file's has made its file, recorded before
// the stop, so it is reported too (what exists is recorded and reported), and the stop holds.
void FinishCopyBeside(FileCopiers* copiers)
{
    for (unsigned c = 0; c < 2; ++c)
        if (copiers->busy[c]) FinishCopy(copiers, c, INSTALL_CANCELLED);
    // Each report sets cancel from its own flag, so the one just made may have cleared the stop.
    copiers->context->cancel = 1;
}

int FinishCopy(FileCopiers* copiers, unsigned c, int result)
{
    WaitForCopyThreadWork(*copiers->threads[c]);
    // Cleared before the report, so that FinishCopyBeside, called below on a stop, finds only the
    // other copy.
    copiers->busy[c] = 0;
    CopiedFile* file = &copiers->files[c];
    int stopped = result == INSTALL_CANCELLED;
    result = ReportNewFile(copiers->context, &file->plan, &file->written, result);
    if (stopped) return INSTALL_CANCELLED;
    if (result == INSTALL_CANCELLED) FinishCopyBeside(copiers);
    return result;
}

int CopyOnCopier(FileCopiers* copiers, const EntryPlan* plan, unsigned size, int result)
{
    unsigned c = copiers->next;
    // The slot's plan and buffer belong to its running copy until that has ended, so it is
    // finished before they are filled again.
    if (copiers->busy[c]) {
        result = FinishCopy(copiers, c, result);
        if (result == INSTALL_CANCELLED) return result;
    }
    CopiedFile* file = &copiers->files[c];
    file->plan = *plan;
    file->written.size = size;
    RecordNewFile(copiers->context, copiers->level, &file->plan);
    if (StartCopyThreadWork(copiers->threads[c], CopyOneFile, file)) {
        copiers->busy[c] = 1;
        copiers->next = c ^ 1;
        return result;
    }
    // No thread for it: copied here once the copy before it is reported.
    result = FinishCopies(copiers, result);
    if (result == INSTALL_CANCELLED) return result;
    CopyOneFile(file);
    return ReportNewFile(copiers->context, &file->plan, &file->written, result);
}

}  // namespace

int SeveralProcessors()
{
    typedef BOOL(WINAPI * AffinityFunction)(HANDLE, DWORD_PTR*, DWORD_PTR*);
    // Windows 95 and 98 know no affinity and run on one processor.
    static AffinityFunction affinity =
        (AffinityFunction)(void*)SystemFunction("kernel32.dll", "GetProcessAffinityMask");
    DWORD_PTR process = 0, system = 0;
    if (!affinity || !affinity(GetCurrentProcess(), &process, &system)) return 0;
    // Clearing the lowest set bit leaves something only when two or more are set: 3 & 2 is 2, but
    // 1 & 0 is 0.
    return (process & (process - 1)) != 0;
}

int StartFileCopiers(FileCopiers* copiers, CopyContext* context, CopyLevel* level)
{
    copiers->buffers = nullptr;
    copiers->busy[0] = copiers->busy[1] = 0;
    if (!context->copiersWorth || !context->session->real) return 0;
    copiers->buffers = (char*)VirtualAlloc(nullptr, 2 * COPY_CHUNK_SIZE, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!copiers->buffers) return 0;
    copiers->context = context;
    copiers->level = level;
    copiers->threads[0] = &context->copyThread;
    copiers->threads[1] = &context->secondCopier;
    copiers->files[0].read.bytes = copiers->buffers;
    copiers->files[1].read.bytes = copiers->buffers + COPY_CHUNK_SIZE;
    copiers->next = 0;
    return 1;
}

void EndFileCopiers(FileCopiers* copiers)
{
    if (copiers->buffers) VirtualFree(copiers->buffers, 0, MEM_RELEASE);
    copiers->buffers = nullptr;
}

int FinishCopies(FileCopiers* copiers, int result)
{
    // Both running: the next copier holds the older copy.
    unsigned c = copiers->next;
    // With A on copier 0 and B on copier 1, next is 0 and A is reported first; with A alone, next
    // is 1, which is idle and passed over.
    for (int round = 0; round < 2 && result != INSTALL_CANCELLED; ++round, c ^= 1)
        if (copiers->busy[c]) result = FinishCopy(copiers, c, result);
    return result;
}

int InstallWithCopiers(FileCopiers* copiers, const WIN32_FIND_DATAA* entry, int result)
{
    EntryPlan plan;
    PlanEntry(entry, copiers->level, &plan);
    if (!IsLargeFile(entry) && IsNewFileEntry(copiers->context, &plan))
        return CopyOnCopier(copiers, &plan, entry->nFileSizeLow, result);
    // A stop met here leaves the planned entry alone: it is neither recorded, made nor reported.
    result = FinishCopies(copiers, result);
    if (result == INSTALL_CANCELLED) return result;
    return CarryOutEntry(copiers->context, entry, copiers->level, &plan, result);
}
