// What the installation of one log can have made, and so what the undo of its records may
// touch. A log is an outside file (a disk error, another program or a hand edit can put
// anything in it): a drive root and the system's own files are never touched; the system's own
// folders (Windows, system, Program Files, the Start menu, the temporary folder) and whatever
// lies in the player's profile folders (documents, desktop, application data) outside this
// installation's destination and log chain give back a shared reference they hold but are never
// removed; a registry key is undone only when it is the installation's entry in the list of
// installed programs.
#pragma once
#include <windows.h>

struct SystemFolders;

struct UndoScope {
    char log[MAX_PATH];           // normalised path of the log; empty: no log known
    char destination[MAX_PATH];   // the folder that holds the log's folder
    // A replacement from a temporary copy waited for the restart when the scope was made: only
    // then has a removed file one to take back (looking costs a read of the list per file).
    int replacementsPending;
};

// The scope of a log, from its normalised path.
void MakeUndoScope(const char* normalisedLog, UndoScope* scope);

// What the undo may do with the item at a normalised path.
enum {
    PATH_OURS = 0,       // the installation's: undone as recorded
    PATH_KEPT = 1,       // a folder of the system's own, or the player's profile folders' contents
                         // outside the installation: a shared reference on it is given back,
                         // but it is never removed
    PATH_NOT_OURS = 2    // a drive root or a file of the system's own: nothing at all is done
};
// scope may be null (a single record, no log known): then only the system's own items and the
// guarded folders (documents, Windows folder, profile) are kept.
int PathStanding(const UndoScope* scope, const SystemFolders* folders, const char* path);

// Whether a registry record may be undone: a key below HKEY_LOCAL_MACHINE's list of installed
// programs, whose entry (when it exists) names this scope's log as what its uninstall string
// starts; an entry without an uninstall string (an installation stopped while writing it) is
// the log's when its name carries one of the log's hash values. subKey is the text after the
// root's backslash.
int KeyIsOurs(const UndoScope* scope, HKEY root, const char* subKey);

// Whether the record is one of those that keep the way to finish a removal: the log itself, the
// folders that hold it, the uninstall program and its strings beside it, and the entry in the
// list of installed programs. They are undone after every other record, so that a removal that
// stops half-way leaves the uninstall link working. The text is normalised.
int GoesLast(const UndoScope* scope, const char* text);

// Whether a record's fields parse: a time stamp of 16 hexadecimal digits, a kind keyword (or
// none), and the quoted arguments its kind needs, closed, with nothing but blanks after the
// last. A record that does not is never acted on. The text is normalised (lower case).
int RecordParses(const char* text);

// An installation's entry in the list of installed programs is named by its display name, a
// blank and eight hexadecimal digits: this hash of the log's normalised path, or one of the
// next LIST_ENTRY_CANDIDATES - 1 values when other installations hold it.
enum { LIST_ENTRY_CANDIDATES = 16 };
unsigned ListEntryHash(const char* normalisedLog);

// The log path of an uninstall string: the text after the quoted launcher and the blanks that
// follow it; null when the text does not start with a quoted program.
const char* LogPathOfUninstallString(const char* command);
