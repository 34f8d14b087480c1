// The dump command of the log tool.
#pragma once
#include <stdio.h>

enum { DUMP_OK = 0, DUMP_NOT_A_LOG = 1, DUMP_NO_MEMORY = 3 };

// Writes "type N" and then, in file order, one line per record of the log at path:
// kind, TAB, hash, TAB, time stamp (ISO 8601 UTC, or "-"), TAB, normalised text.
int DumpLog(const char* path, FILE* out);
