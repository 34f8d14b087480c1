// The names of the SharedDLLs values, read once for an undo pass. A pass asks the key for the
// count of every recorded path, and nearly every one has none: when the key holds fewer values
// than the pass has records, reading their names once and asking only for the paths among
// them costs fewer calls to the registry than one query a record.
#pragma once
#include <windows.h>

struct SharedDllsNames;

// The names of the key's values; null when it holds more than most (the pass's record count)
// or a name that does not fit a path, or when they cannot be read: then every path is asked.
SharedDllsNames* ReadSharedDllsNames(HKEY key, unsigned most);
// 0 when the key holds no value named by the path: a path of ASCII characters that is none
// of the names, letter case aside (as the registry compares them); else 1 (ask the key).
int MayHaveSharedValue(const SharedDllsNames* names, const char* path);
void FreeSharedDllsNames(SharedDllsNames* names);
