// Sources of one chunk at most read whole on an operation's copy thread, a few files ahead of
// the copies that write them: opening a source costs about as much as creating its target, and
// the reading of the next sources goes on while the caller records and writes the current one.
#pragma once
#include "file_copy.h"

struct ReadAhead;

// Starts reading sources[0 .. count) in order on the copy thread (started here when there is
// none); the lists stay valid until EndReadAhead. Null when no thread or memory is there for
// it: then nothing is read ahead and the caller copies as usual.
ReadAhead* StartReadAhead(CopyThread** copyThread, const char* const* sources, const unsigned* sizes, unsigned count);
// Source i once it is read. The sources are taken in order, each released before the next is
// taken; its bytes stay the caller's until then.
const ReadSource* TakeReadSource(ReadAhead* ahead, unsigned i);
void ReleaseReadSource(ReadAhead* ahead);
// Stops the reading (a source not taken yet may never be read), waits until the copy thread is
// free again and releases the read-ahead; null is none.
void EndReadAhead(ReadAhead* ahead);
