// New small files copied on two threads at once. A small file's copy is mostly the opening of
// its source and the creation of its target, and on a machine with more than one processor two
// of them overlap well; so new files of a batch are copied alternately on the operation's copy
// thread and on a second one, while the caller looks at the next entry and records it. Every
// file is recorded before its copy starts, and its reports are made in order, each once its
// copy has ended; a stop in a report holds once the copy running beside it is reported too.
// On one processor nothing of this runs: the batch reads its sources ahead as before.
#pragma once
#include "copy_level.h"

struct CopiedFile {
    EntryPlan plan;
    ReadSource read;
    WrittenCopy written;
};

struct FileCopiers {
    CopyContext* context;
    CopyLevel* level;
    CopyThread** threads[2];
    CopiedFile files[2];
    int busy[2];
    unsigned next;     // the copier of the next file; it holds the older copy when both run
    char* buffers;     // one chunk for each copier's source
};

// 1 when the batch copies its new small files on two threads (more than one processor, memory
// for the two sources); otherwise 0 and nothing is started.
int StartFileCopiers(FileCopiers* copiers, CopyContext* context, CopyLevel* level);
// Frees what StartFileCopiers took, once FinishCopies has run.
void EndFileCopiers(FileCopiers* copiers);
// Installs one search entry: a new file of one chunk at most goes to a copier, anything else
// waits for the copies before it and is installed as InstallEntry installs it.
int InstallWithCopiers(FileCopiers* copiers, const WIN32_FIND_DATAA* entry, int result);
// Waits for the copies still running and makes their reports in order: before anything else
// of the operation is reported or copied.
int FinishCopies(FileCopiers* copiers, int result);
// More than one processor may run this process.
int SeveralProcessors();
