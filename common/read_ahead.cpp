// The read-ahead keeps a ring of slots, one source each: the copy thread reads into the next
// free slot and the caller writes the targets from them in the same order. Either side waits
// only when the other is behind: first by yielding a few times, since the other is most often
// a moment away, and then on an event that the other sets only when it knows of the wait, so
// that a run in which neither waits costs no system call for the hand-over.
#include "read_ahead.h"

#include <windows.h>
#include <atomic>

#include "runtime/memory.h"

namespace {

const unsigned kSlots = 8;
// Yields before a wait blocks: each costs a system call of a microsecond or two, a blocking
// wait and the wake-up two round trips through the system.
const int kYields = 50;

}  // namespace

struct ReadAhead {
    const char* const* sources;
    const unsigned* sizes;
    unsigned count;
    CopyThread* thread;
    char* buffers;                     // kSlots buffers of COPY_CHUNK_SIZE bytes; a read makes
                                       // only the pages of its source's bytes resident
    ReadSource slots[kSlots];
    std::atomic<unsigned> read;        // sources read so far
    std::atomic<unsigned> released;    // sources the caller is done with
    std::atomic<int> stop;
    std::atomic<int> callerWaits;
    std::atomic<int> readerWaits;
    HANDLE readEvent;                  // auto-reset: a source has been read
    HANDLE releaseEvent;               // auto-reset: a slot is free again, or the reading is to stop
};

namespace {

// Waits until *counter reaches wanted (or, with stop, the stop is asked for): 1 when it did.
int WaitForCount(ReadAhead* ahead, std::atomic<unsigned>* counter, unsigned wanted, std::atomic<int>* waits,
                 HANDLE event, int stop)
{
    for (int round = 0; counter->load() < wanted; ++round) {
        if (stop && ahead->stop.load()) return 0;
        if (round < kYields) {
            Sleep(0);
            continue;
        }
        waits->store(1);
        if (counter->load() >= wanted || (stop && ahead->stop.load())) break;
        WaitForSingleObject(event, INFINITE);
    }
    waits->store(0);
    return counter->load() >= wanted;
}

// Counts one more and wakes the other side when it waits.
void Advance(std::atomic<unsigned>* counter, std::atomic<int>* waits, HANDLE event)
{
    counter->fetch_add(1);
    if (waits->exchange(0)) SetEvent(event);
}

int ReadSources(void* argument)
{
    ReadAhead* ahead = static_cast<ReadAhead*>(argument);
    for (unsigned i = 0; i < ahead->count; ++i) {
        // Slot i was source i - kSlots's: it is free once that one is released.
        if (i >= kSlots &&
            !WaitForCount(ahead, &ahead->released, i - kSlots + 1, &ahead->readerWaits, ahead->releaseEvent, 1))
            return 0;
        if (ahead->stop.load()) return 0;
        ReadWholeSource(ahead->sources[i], ahead->sizes[i], &ahead->slots[i % kSlots]);
        Advance(&ahead->read, &ahead->callerWaits, ahead->readEvent);
    }
    return 1;
}

void FreeReadAhead(ReadAhead* ahead)
{
    if (ahead->readEvent) CloseHandle(ahead->readEvent);
    if (ahead->releaseEvent) CloseHandle(ahead->releaseEvent);
    if (ahead->buffers) VirtualFree(ahead->buffers, 0, MEM_RELEASE);
    FreeBlock(ahead);
}

}  // namespace

ReadAhead* StartReadAhead(CopyThread** copyThread, const char* const* sources, const unsigned* sizes, unsigned count)
{
    if (!count) return nullptr;
    ReadAhead* ahead = (ReadAhead*)AllocateZeroedBlock(1, sizeof(ReadAhead));
    if (!ahead) return nullptr;
    ahead->sources = sources;
    ahead->sizes = sizes;
    ahead->count = count;
    ahead->read.store(0);
    ahead->released.store(0);
    ahead->stop.store(0);
    ahead->callerWaits.store(0);
    ahead->readerWaits.store(0);
    ahead->buffers = (char*)VirtualAlloc(nullptr, kSlots * COPY_CHUNK_SIZE, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    ahead->readEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ahead->releaseEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (ahead->buffers && ahead->readEvent && ahead->releaseEvent) {
        for (unsigned i = 0; i < kSlots; ++i) ahead->slots[i].bytes = ahead->buffers + i * COPY_CHUNK_SIZE;
        if (StartCopyThreadWork(copyThread, ReadSources, ahead)) {
            ahead->thread = *copyThread;
            return ahead;
        }
    }
    FreeReadAhead(ahead);
    return nullptr;
}

const ReadSource* TakeReadSource(ReadAhead* ahead, unsigned i)
{
    WaitForCount(ahead, &ahead->read, i + 1, &ahead->callerWaits, ahead->readEvent, 0);
    return &ahead->slots[i % kSlots];
}

void ReleaseReadSource(ReadAhead* ahead)
{
    Advance(&ahead->released, &ahead->readerWaits, ahead->releaseEvent);
}

void EndReadAhead(ReadAhead* ahead)
{
    if (!ahead) return;
    ahead->stop.store(1);
    if (ahead->readerWaits.exchange(0)) SetEvent(ahead->releaseEvent);
    WaitForCopyThreadWork(ahead->thread);
    FreeReadAhead(ahead);
}
