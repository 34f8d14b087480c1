// The uninstall engine: gathers an install log and the logs it names, merges their records
// newest first and undoes them, in a detection pass (report only) or an undo pass.
#pragma once
#include <windows.h>
#include "install_log.h"

enum {
    UNDO_OK = 0,
    UNDO_IN_USE = 7,
    UNDO_CANNOT_REMOVE = 10,
    // The record names what the installation cannot have made (a drive root, a folder or file
    // of the system's own, another program's file or registry value): it is never undone,
    // whatever the callback says. path holds the item (a registry record's key, and its value).
    UNDO_REFUSED = 11,
    UNDO_MISSING = 13
};

struct UndoInfo {
    unsigned count;   // shared reference count before this undo; 0 when not counted
    int status;
    char* path;       // normalised path of a "delete:" record; null for registry records (but
                      // for a refused one: its key text)
    int skip;         // set by the callback to leave the record undone
};

struct UndoScope;

typedef void (*UndoCallback)(UndoInfo* info, int undo, void* context);

struct SharedCount {
    char path[MAX_PATH];
    unsigned count;
    unsigned hash;
    SharedCount* next;
};

// Collection mode (logListOut not null): paths is one log path; *logListOut receives the list of
// normalised log paths (newest found first, the starting log last, NUL-separated, ended by an
// empty string; null when no log could be read), then a detection pass over the starting log
// runs when a callback is given. Undo mode (logListOut null): paths is a log path list.
void UninstallFromLog(const char* paths, char** logListOut, UndoCallback callback, void* context);

// A record whose fields do not parse (its time stamp included) is passed over without a callback.
void UndoRecord(const char* text, UndoCallback callback, void* context, int undo, SharedCount** table);
struct SharedDllsNames;
// The SharedDLLs key a pass keeps open for reading its counts: opened at the first record that
// needs it (null until then, and again after a failed opening), with the names of its values
// read at that opening when the key holds no more of them than the pass has records (names
// null otherwise: every path is asked); the pass closes and releases both at its end.
struct SharedDllsKey {
    HKEY key;
    SharedDllsNames* names;
    unsigned records;
};

// UndoRecord of a text the line parser normalised during the same pass (the replay's records):
// the path is taken as the long form it already is and only lower-cased, not looked up again.
// scope: what the installation of the record's log can have made (null: no log known, only
// the system's own items are refused).
void UndoParsedRecord(const char* text, UndoCallback callback, void* context, int undo, SharedCount** table,
                      SharedDllsKey* sharedDlls, const UndoScope* scope = nullptr);
int IsEmptyFolder(const char* path);
void FreeSharedCounts(SharedCount* table);
// Copies a path into a MAX_PATH buffer, in long form and lower case. A path that does not fit
// the buffer gives an empty text and 0; otherwise 1.
int NormalisePath(const char* path, char* out);
