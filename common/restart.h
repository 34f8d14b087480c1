// Replacement and deletion of files at the next restart of Windows, and temporary names.
#pragma once
#include "file_copy.h"

// Creates an empty file with a new temporary name ("%s%08x%s") in the folder (the system's
// temporary folder when null) and returns the name as a heap string the caller frees; null
// when no file could be made. The extension gets a dot in front unless it has one; null means ".tmp".
char* MakeTempName(const char* folder, const char* extension);

// With a source: replace the target by a copy of the source at the next restart.
// Without a source: delete the target at the next restart. Returns 1 when the operation was
// scheduled, 0 when it was not (no temporary name, a copy that failed or was cancelled, a
// restart file that stayed locked, a target the platform cannot name); then nothing of it is
// left on disk. realRun 0 schedules nothing and returns 1 (with a source, the space is
// still reported once through the callback), or 0 when no temporary name could be made.
int ScheduleReplace(const char* source, const char* target, CopyCallback callback, void* context, int realRun);

// Takes back what ScheduleReplace left for the next restart to put in place of the target:
// each scheduled replacement of the target whose new version is a temporary copy this system
// made ("%08x.tmp") is removed from the system's list (Windows NT) or from the [Rename]
// section of wininit.ini (Windows 95 and 98), and its copy is deleted (at the restart, should
// it be held open). Every other scheduled operation stays as it is, on this target or any
// other. Returns how many replacements were taken back.
int CancelScheduledReplace(const char* target);
// Whether any such replacement (from a temporary copy, onto any target) waits for the restart.
int AnyScheduledReplace();
