// The entries of a folder's search taken in batches. A counting run opens the sources of a
// batch together before counting them; a real run reads the sources of a batch's small files
// ahead on the operation's copy thread while it installs the entries, and keeps the log's
// append lock from record to record.
#pragma once
#include <windows.h>

#include "copy_level.h"

// Installs (or counts) the entries of a search from the one it found first; 9 when the
// callback stopped it.
int InstallInBatches(CopyContext* context, HANDLE find, WIN32_FIND_DATAA* entry, CopyLevel* level, int result);
