// The reports of an install operation to the session's progress callback: the status of the
// current item, and the reports of items that are not really copied.
#pragma once
#include "install_files.h"

// One report with fileDone 1 and the space of the source (none without a source), for an
// item that is not really copied.
void ReportUncopied(CopyContext* context, const char* source, const char* target);
// The same for a source of a search entry, whose size the search gave (and whose open a
// counting run may have made already).
void ReportUncopiedEntry(CopyContext* context, const char* source, unsigned size, const char* target);
