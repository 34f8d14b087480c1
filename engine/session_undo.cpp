/*
 * Keeps what is needed to take an install session back. Notes of SharedDLLs values gather in a
 * list on the session until TakeSharedValues detaches it; RestoreSharedValues and FreeSharedValues
 * both use that list up. UndoRecordsFrom works without a session, from the path of a closed log
 * and an offset.
 */
#include "session_undo.h"

#include "install_log.h"
#include "install_session.h"
#include "registry.h"
#include "runtime/memory.h"
#include "runtime/text.h"
#include "uninstall_engine.h"

namespace {

bool AlreadyNoted(const SharedValueFound* list, const char* name)
{
    for (; list; list = list->next)
        if (lstrcmpiA(list->name, name) == 0) return true;
    return false;
}

char* CopyText(const char* text)
{
    size_t length = TextLength(text) + 1;
    char* copy = (char*)AllocateBlock(length);
    if (copy) CopyBytes(copy, text, length);
    return copy;
}

}  // namespace

void NoteSharedValue(InstallSession* session, HKEY sharedDlls, const char* name)
{
    // Names match without regard to case, so a second note of C:\A.DLL as c:\a.dll is dropped; it
    // would otherwise record a value the session may already have changed.
    if (!session || !sharedDlls || !name || AlreadyNoted(session->sharedFound, name)) return;
    SharedValueFound* found = (SharedValueFound*)AllocateZeroedBlock(1, sizeof(SharedValueFound));
    if (!found) return;
    found->name = CopyText(name);
    if (!found->name) {
        FreeBlock(found);
        return;
    }
    unsigned type = 0, size = 0;
    void* value = RegReadValue(sharedDlls, name, &type, &size);
    // The zeroed block already has existed at 0, so a null read leaves a note that makes the
    // restore delete the name. Otherwise the note takes over the block that was read, and
    // FreeSharedValues frees it.
    if (value) {
        found->existed = 1;
        found->type = type;
        found->size = size;
        found->data = (BYTE*)value;
    }
    found->next = session->sharedFound;
    session->sharedFound = found;
}

SharedValueFound* TakeSharedValues(InstallSession* session)
{
    if (!session) return nullptr;
    SharedValueFound* found = session->sharedFound;
    session->sharedFound = nullptr;
    return found;
}

void FreeSharedValues(SharedValueFound* found)
{
    while (found) {
        SharedValueFound* next = found->next;
        FreeBlock(found->name);
        FreeBlock(found->data);
        FreeBlock(found);
        found = next;
    }
}

void RestoreSharedValues(SharedValueFound* found)
{
    if (!found) return;
    HKEY key = RegOpenKeyFull(HKEY_LOCAL_MACHINE, kSharedDllsKey);
    if (key) {
        for (SharedValueFound* f = found; f; f = f->next) {
            if (f->existed) RegWriteValue(key, f->name, f->type, f->data, f->size);
            else RegDeleteValueA(key, f->name);
        }
        RegCloseKey(key);
    }
    // Frees the list even when the key did not open.
    FreeSharedValues(found);
}

int UndoRecordsFrom(const char* logPath, unsigned from)
{
    if (!logPath || from < LOG_SIGNATURE_LENGTH) return 0;
    // Read alone, as the uninstall engine reads a log, and closed before anything is undone:
    // the log file itself may be among the records.
    HANDLE file = CreateFileA(logPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    int type = ReadLogType(file);
    LogRecord* records = nullptr;
    int status = type == LOG_TYPE_NONE ? LOG_CANNOT_OPEN : ReadLogRecords(file, type, from, &records);
    CloseHandle(file);
    if (status != LOG_OK) {
        FreeRecordList(records);
        return 0;
    }
    SharedCount* counts = nullptr;
    // Undo order is list order, so this relies on ReadLogRecords putting the newest record first.
    // The counts are shared by the whole pass and freed after it.
    for (LogRecord* r = records; r; r = r->next) UndoRecord(r->text, nullptr, nullptr, 1, &counts);
    FreeSharedCounts(counts);
    FreeRecordList(records);
    return 1;
}
