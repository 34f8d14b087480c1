// The installed game's entry in the system's list of installed programs (Control Panel's
// "Add/Remove Programs"): a key below the Uninstall key of HKEY_LOCAL_MACHINE (kUninstallKey)
// whose UninstallString is the command line the uninstall link gives the launcher. The key is recorded in the install log ("regdeletekey:") before it is written,
// so the remover and a rollback delete it with the rest of the installation.
#pragma once
#include "install_session.h"
#include "undo_scope.h"   // LogPathOfUninstallString

// The Uninstall key below HKEY_LOCAL_MACHINE.
extern const char kUninstallKey[];

// Room for a key name below the Uninstall key, its NUL included.
enum { UNINSTALL_KEY_NAME_SIZE = 180 };

// Results of AddUninstallEntry.
enum {
    ENTRY_WRITTEN = 0,
    ENTRY_NOT_WANTED = 1,   // a counting run, or a session without a log file
    ENTRY_NO_ACCESS = 2,    // the Uninstall key cannot be written, or every key name is taken
    ENTRY_NOT_LOGGED = 3,   // the record could not be appended to the log: nothing written
    ENTRY_FAILED = 4        // recorded, but the key or one of its values could not be written
};

struct UninstallEntry {
    const char* displayName;       // the game's name (DisplayName); required
    const char* publisher;         // the maker (Publisher), or null
    const char* launcher;          // full path of the uninstall launcher
    const char* logPath;           // full path of the install log, the launcher's argument text
    const char* installLocation;   // the destination folder (InstallLocation)
    const char* iconFile;          // full path of the file holding the icon (DisplayIcon)
    int iconIndex;
};

// Writes the entry of the session's installation, recording its key first (a record that
// cannot reach the log file stays in the session's memory, as every record does; the worker
// calls this once per session). Nothing is written
// or recorded in a counting run, for a session without a log file, or when the Uninstall key
// cannot be written (a user without the right to it on Windows NT). Installing again into the
// same destination finds the same key, updates it and records nothing new.
int AddUninstallEntry(InstallSession* session, const UninstallEntry* entry);

// The name of the installation's key below the Uninstall key: the display name, a blank and
// eight hexadecimal digits of a hash of the log's normalised path (the next values of the hash
// when another installation holds a name). *existing is 1 when the key is there already.
// 0 when no name can be given (every candidate is another installation's, or the Uninstall key
// cannot be opened with full access).
int FindUninstallKeyName(const char* displayName, const char* logPath, char* name, int* existing);
