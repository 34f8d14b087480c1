#include "uninstall_entry.h"

#include "paths.h"
#include "registry.h"
#include "undo_scope.h"
#include "uninstall_engine.h"
#include "runtime/format.h"
#include "runtime/memory.h"
#include "runtime/text.h"

const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

namespace {

const char kRootName[] = "HKEY_LOCAL_MACHINE";
// " 1234abcd": a blank and eight hexadecimal digits after the display name's part.
const size_t kSuffixLength = 9;
const size_t kNamePartLimit = UNINSTALL_KEY_NAME_SIZE - 1 - kSuffixLength;
// Names tried for one installation: the hash, then the next values, should other
// installations hold them. A full scan, so that a name freed by a removal is never taken
// while this installation's key sits further on.
const unsigned kCandidates = LIST_ENTRY_CANDIDATES;


// The display name as the first part of a key name: whole characters up to the limit, a
// backslash (which would open a subkey) or a control character turned into "_".
void NamePart(const char* displayName, char* out)
{
    const char* p = displayName;
    size_t used = 0;
    while (*p) {
        const char* next = NextChar(p);
        size_t length = (size_t)(next - p);
        if (used + length > kNamePartLimit) break;
        if (length == 1 && ((unsigned char)*p < 0x20 || *p == '\\')) {
            out[used] = '_';
        } else {
            CopyBytes(out + used, p, length);
        }
        used += length;
        p = next;
    }
    out[used] = 0;
}

// Whether the key belongs to the installation of this log: its UninstallString names the
// same log, compared in the normalised form (long names, lower case).
int IsSameInstallation(HKEY key, const char* normalLog)
{
    unsigned type = 0, size = 0;
    char* command = (char*)RegReadValue(key, "UninstallString", &type, &size);
    if (!command) return 0;
    int same = 0;
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && FindByte(command, 0, size)) {
        const char* log = LogPathOfUninstallString(command);
        char normal[MAX_PATH];
        same = log && NormalisePath(log, normal) && CompareText(normal, normalLog) == 0;
    }
    FreeBlock(command);
    return same;
}

// HKEY_LOCAL_MACHINE's Uninstall key path of a key name; 0 when it does not fit.
int KeyPath(const char* name, char* out, size_t size)
{
    int length = FormatText(out, size, "%s\\%s", kUninstallKey, name);
    return length > 0 && (size_t)length < size;
}

// "<stamp>:RegDeleteKey::"<escaped key text>"" for the key below the Uninstall key.
int DeleteKeyRecord(const char* name, char* record, size_t size)
{
    char keyText[LOG_ESCAPED_CAPACITY];
    int length = FormatText(keyText, sizeof keyText, "%s\\%s\\%s", kRootName, kUninstallKey, name);
    if (length <= 0 || (size_t)length >= MAX_PATH || !EscapeText(keyText)) return 0;
    char stamp[17];
    MakeTimestamp(stamp);
    length = FormatText(record, size, "%s:RegDeleteKey::\"%s\"", stamp, keyText);
    return length > 0 && (size_t)length < size;
}

int WriteText(HKEY key, const char* name, const char* text)
{
    return RegWriteValue(key, name, REG_SZ, text, (unsigned)TextLength(text) + 1);
}

// Every value of the entry; 0 at the first that cannot be written.
int WriteValues(HKEY key, const UninstallEntry* entry)
{
    char command[2 * MAX_PATH + 8];
    FormatText(command, sizeof command, "\"%s\" %s", entry->launcher, entry->logPath);
    if (!WriteText(key, "DisplayName", entry->displayName) || !WriteText(key, "UninstallString", command)) return 0;
    if (entry->iconFile && entry->iconFile[0]) {
        char icon[MAX_PATH + 16];
        FormatText(icon, sizeof icon, "%s,%d", entry->iconFile, entry->iconIndex);
        if (!WriteText(key, "DisplayIcon", icon)) return 0;
    }
    if (entry->publisher && entry->publisher[0] && !WriteText(key, "Publisher", entry->publisher)) return 0;
    if (entry->installLocation && entry->installLocation[0] &&
        !WriteText(key, "InstallLocation", entry->installLocation))
        return 0;
    return 1;
}

}  // namespace

int FindUninstallKeyName(const char* displayName, const char* logPath, char* name, int* existing)
{
    *existing = 0;
    char normalLog[MAX_PATH];
    if (!displayName || !logPath || !NormalisePath(logPath, normalLog)) return 0;
    HKEY parent = RegOpenKeyFull(HKEY_LOCAL_MACHINE, kUninstallKey);
    if (!parent) return 0;

    char part[kNamePartLimit + 1];
    NamePart(displayName, part);
    unsigned hash = ListEntryHash(normalLog);
    char candidate[UNINSTALL_KEY_NAME_SIZE];
    int found = 0;
    for (unsigned i = 0; i < kCandidates; ++i) {
        FormatText(candidate, sizeof candidate, "%s %08x", part, hash + i);
        HKEY key = nullptr;
        LONG opened = RegOpenKeyExA(parent, candidate, 0, KEY_QUERY_VALUE, &key);
        if (opened == ERROR_SUCCESS) {
            int same = IsSameInstallation(key, normalLog);
            RegCloseKey(key);
            if (same) {
                CopyText(name, candidate);
                *existing = 1;
                found = 1;
                break;
            }
        } else if (opened == ERROR_FILE_NOT_FOUND && !found) {
            // The first free name, unless this installation's key turns up further on.
            CopyText(name, candidate);
            *existing = 0;
            found = 1;
        }
        // A key that cannot even be read belongs to someone else: passed over.
    }
    RegCloseKey(parent);
    return found;
}

int AddUninstallEntry(InstallSession* session, const UninstallEntry* entry)
{
    if (!session || !session->real || !session->logPath[0] || session->file == INVALID_HANDLE_VALUE)
        return ENTRY_NOT_WANTED;
    if (!entry || !entry->displayName || !entry->displayName[0] || !entry->launcher || !entry->logPath)
        return ENTRY_NOT_WANTED;

    char name[UNINSTALL_KEY_NAME_SIZE];
    int existing = 0;
    char path[sizeof kUninstallKey + UNINSTALL_KEY_NAME_SIZE + 1];
    if (!FindUninstallKeyName(entry->displayName, entry->logPath, name, &existing) ||
        !KeyPath(name, path, sizeof path))
        return ENTRY_NO_ACCESS;
    // An existing key that cannot be written is no entry of this installation's.
    HKEY key = existing ? RegOpenKeyFull(HKEY_LOCAL_MACHINE, path) : nullptr;
    if (existing && !key) return ENTRY_NO_ACCESS;

    // Recorded before it is written: a setup ended at any moment leaves no key its log
    // does not name. The same key is recorded once, however often it is installed.
    char record[2 * LOG_ESCAPED_CAPACITY];
    if (!DeleteKeyRecord(name, record, sizeof record)) {
        if (key) RegCloseKey(key);
        return ENTRY_NO_ACCESS;
    }
    if (!IsRecordLogged(session, record) && AppendLogRecord(session, record) != INSTALL_OK) {
        if (key) RegCloseKey(key);
        return ENTRY_NOT_LOGGED;
    }

    unsigned disposition = 0;
    if (!key) key = RegCreateKeyFull(HKEY_LOCAL_MACHINE, path, &disposition);
    if (!key) return ENTRY_FAILED;
    int written = WriteValues(key, entry);
    RegCloseKey(key);
    // A key made here and left half written would be an entry that cannot work.
    if (!written && disposition == REG_CREATED_NEW_KEY) RegDeleteKeyA(HKEY_LOCAL_MACHINE, path);
    return written ? ENTRY_WRITTEN : ENTRY_FAILED;
}
