// Taking back what one install session did, and nothing more: the records it added to its log
// (an earlier installation into the same folder keeps its own), and the SharedDLLs values it
// changed, each put back to what the session found.
#pragma once
#include <windows.h>

struct InstallSession;

// The value a session found under SharedDLLs before it first changed it.
struct SharedValueFound {
    SharedValueFound* next;
    char* name;       // the value's name (a path)
    int existed;      // 0: there was no such value
    DWORD type;
    unsigned size;
    BYTE* data;       // the old bytes (size of them)
};

// Notes the value's state under the open SharedDLLs key before the session changes it; a name
// noted once keeps its first state.
void NoteSharedValue(InstallSession* session, HKEY sharedDlls, const char* name);

// The session's notes, handed to the caller (who puts them back or frees them).
SharedValueFound* TakeSharedValues(InstallSession* session);
// Writes every noted value back as it was (deleting those that did not exist) and frees them.
void RestoreSharedValues(SharedValueFound* found);
void FreeSharedValues(SharedValueFound* found);

// Undoes, newest first, the records of the log that lie at or after the file offset `from`
// (LOG_SIGNATURE_LENGTH for a log the session created): the records one session added.
// The log must be closed. Returns 0 when the log could not be read (nothing is undone).
int UndoRecordsFrom(const char* logPath, unsigned from);
