// The replacement of an existing file by an install operation: never in place, so that a
// cancel, a failure or a kill leaves the old file whole.
#pragma once
#include "install_files.h"

// Replaces an existing file with the source: now, or at the next restart when it is in use.
// What cannot be done leaves the old file untouched; the bytes count as removed or pending
// only for what was really done or scheduled.
int ReplaceFileEntry(CopyContext* context, const char* source, unsigned sourceSize, const char* target, int shared,
                     int* copyFailed);
