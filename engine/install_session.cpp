// The install session: owns one open install log, all of its records in memory with a hash
// index over them, and the options of the install operations. Every item an installation
// creates is recorded here, together with the SharedDLLs reference count of shared items.
#include "install_session.h"

#include <stdint.h>

#include "install_files.h"
#include "path_access.h"
#include "path_facts.h"
#include "paths.h"
#include "registry.h"
#include "runtime/format.h"
#include "runtime/memory.h"
#include "runtime/text.h"
#include "session_undo.h"

const char kSharedDllsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

static const char kDefaultDestFolder[] = "C:\\Program Files\\Test";

// ---- records in memory ----

enum { INDEX_BLOCK_ENTRIES = 255 };

struct IndexBlock {
    IndexBlock* next;
    unsigned used;
    IndexEntry entries[INDEX_BLOCK_ENTRIES];
};

static IndexEntry* NewIndexEntry(InstallSession* session)
{
    IndexBlock* block = session->indexBlocks;
    if (!block || block->used == INDEX_BLOCK_ENTRIES) {
        block = (IndexBlock*)AllocateBlock(sizeof(IndexBlock));
        if (!block) return nullptr;
        block->next = session->indexBlocks;
        block->used = 0;
        session->indexBlocks = block;
    }
    return &block->entries[block->used++];
}

static void ReleaseRecords(InstallSession* session)
{
    for (int i = 0; i < RECORD_HASH_SIZE; ++i) session->index[i] = nullptr;
    while (session->indexBlocks) {
        IndexBlock* next = session->indexBlocks->next;
        FreeBlock(session->indexBlocks);
        session->indexBlocks = next;
    }
    FreeRecordList(session->records);
    session->records = nullptr;
}

static void ReleaseSession(InstallSession* session)
{
    EndLogAppendRun(session);
    if (session->file != INVALID_HANDLE_VALUE) CloseHandle(session->file);
    ReleaseRecords(session);
    FreeSharedValues(session->sharedFound);
    FreeBlock(session);
}

// Indexes the nodes put at the front of the record list since it started at oldHead.
static int IndexNewRecords(InstallSession* session, LogRecord* oldHead)
{
    for (LogRecord* record = session->records; record && record != oldHead; record = record->next) {
        IndexEntry* entry = NewIndexEntry(session);
        if (!entry) return INSTALL_NO_MEMORY;
        unsigned chain = RecordHash(record->text) % RECORD_HASH_SIZE;
        entry->record = record;
        entry->next = session->index[chain];
        session->index[chain] = entry;
    }
    return INSTALL_OK;
}

// Puts the node at the front of the record list and of its hash chain.
static int AddRecord(InstallSession* session, LogRecord* record)
{
    record->next = session->records;
    session->records = record;
    return IndexNewRecords(session, record->next);
}

// ---- log file on disk ----

// Creates a new type-2 log holding only its signature; 10 when it cannot be created.
static int IsDiskFullError(DWORD error)
{
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

static int CreateLogFile(InstallSession* session)
{
    HANDLE file = CreateFileA(session->logPath, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return IsDiskFullError(GetLastError()) ? INSTALL_DISK_FULL : INSTALL_CANNOT_WRITE;
    DWORD written = 0;
    BOOL ok = WriteFile(file, LogSignatureOfType(LOG_TYPE_SCRAMBLED), LOG_SIGNATURE_LENGTH, &written, nullptr);
    DWORD error = ok ? ERROR_DISK_FULL : GetLastError();   // a short write is a full disk
    CloseHandle(file);
    if (!ok || written != LOG_SIGNATURE_LENGTH) {
        DeleteFileA(session->logPath);
        return IsDiskFullError(error) ? INSTALL_DISK_FULL : INSTALL_CANNOT_WRITE;
    }
    session->logType = LOG_TYPE_SCRAMBLED;
    return INSTALL_OK;
}

// A new log: its folder chain and the file itself are recorded first, then the file is made
// and the records gathered so far are written to it.
// The folders of the log's chain that are not there yet: where each ends in the folder's
// path, outermost first.
struct MissingFolders {
    unsigned ends[MAX_PATH / 2];
    int count;
};

static void FindMissingFolders(const char* folder, MissingFolders* missing)
{
    missing->count = 0;
    const char* start = FindRootEnd(folder);
    if (!start) return;
    char prefix[MAX_PATH];
    for (const char* p = start;; p = NextChar(p)) {
        if (*p != '\\' && *p != 0) continue;
        unsigned end = (unsigned)(p - folder);
        CopyBytes(prefix, folder, end);
        prefix[end] = 0;
        if (end > (unsigned)(start - folder) && !FileExists(prefix) && missing->count < MAX_PATH / 2)
            missing->ends[missing->count++] = end;
        if (*p == 0) break;
    }
}

// A log that could not be made leaves nothing the attempt made: the folders it created, the
// file, and the SharedDLLs values of the chain as they were.
static void TakeBackNewLog(InstallSession* session, const char* folder, const MissingFolders& missing)
{
    DeleteFileA(session->logPath);
    char path[MAX_PATH];
    for (int i = missing.count - 1; i >= 0; --i) {
        CopyBytes(path, folder, missing.ends[i]);
        path[missing.ends[i]] = 0;
        RemoveDirectoryA(path);
    }
    RestoreSharedValues(TakeSharedValues(session));
    ReleaseRecords(session);
}

// The size of the file at the path as a directory search reports it (the first Windows 95
// has no attribute query that gives it); 0 when there is no file there.
static int FoundFileSize(const char* path, unsigned long long* size)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    FindClose(search);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
    *size = ((unsigned long long)found.nFileSizeHigh << 32) | found.nFileSizeLow;
    return 1;
}

// The bytes a new log holds once its signature and the records gathered so far are written.
static unsigned NewLogSize(const InstallSession* session)
{
    unsigned size = LOG_SIGNATURE_LENGTH;
    for (LogRecord* r = session->records; r; r = r->next) size += 2 + (unsigned)TextLength(r->text);
    return size;
}

// Why writing the log's records fell short: a drive without a free cluster is full.
static int StatusOfShortLog(const char* logPath)
{
    char root[MAX_PATH];
    const char* end = FindRootEnd(logPath);
    DWORD sectors = 0, bytes = 0, freeClusters = 1, clusters = 0;
    if (end && (size_t)(end - logPath) < sizeof root) {
        CopyBytes(root, logPath, (size_t)(end - logPath));
        root[end - logPath] = 0;
        if (!GetDiskFreeSpaceA(root, &sectors, &bytes, &freeClusters, &clusters)) freeClusters = 1;
    }
    return freeClusters == 0 ? INSTALL_DISK_FULL : INSTALL_CANNOT_WRITE;
}

static int CreateNewLog(InstallSession* session)
{
    char folder[MAX_PATH];
    CopyText(folder, session->logPath);
    *FindFolderEnd(folder, 0) = 0;
    // An empty file where the log goes is what an attempt cut short left: it counts as no log.
    if (FileExists(session->logPath) && !DeleteFileA(session->logPath)) return INSTALL_CANNOT_WRITE;
    if (TestPathAccess(folder, 1) != ACCESS_FREE || TestPathAccess(session->logPath, 0) != ACCESS_FREE)
        return INSTALL_CANNOT_WRITE;

    MissingFolders missing;
    FindMissingFolders(folder, &missing);
    CopyContext context;
    InitCopyContext(&context, session);
    // A log directly in a drive root has no folder to create or record.
    if (folder[0] && !IsDriveRoot(folder)) {
        int status = CreateFolderPath(&context, folder, INSTALL_SHARED, 1);
        if (status != INSTALL_OK) {
            TakeBackNewLog(session, folder, missing);
            return status;
        }
    }
    InstallItem(&context, "", session->logPath, 0);

    unsigned expected = NewLogSize(session);
    int status = CreateLogFile(session);
    if (status == INSTALL_OK) {
        FlushLogRecords(session);
        unsigned long long size = 0;
        if (!FoundFileSize(session->logPath, &size) || size != expected) status = StatusOfShortLog(session->logPath);
    }
    if (status != INSTALL_OK) {
        TakeBackNewLog(session, folder, missing);
        return status;
    }
    // The file now holds these records; they are read back with the rest of it.
    ReleaseRecords(session);
    return INSTALL_OK;
}

// An existing file of no bytes at the log's path.
static int IsEmptyFile(const char* path)
{
    unsigned long long size = 1;
    return FoundFileSize(path, &size) && size == 0;
}

static int StatusOfOpenError(DWORD error)
{
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return INSTALL_NOT_FOUND;
    if (error == ERROR_SHARING_VIOLATION) return INSTALL_LOG_IN_USE;
    return INSTALL_SYSTEM_ERROR;
}

static int OpenExistingLog(InstallSession* session)
{
    session->file = CreateFileA(session->logPath, GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (session->file == INVALID_HANDLE_VALUE) return StatusOfOpenError(GetLastError());

    session->logType = ReadLogType(session->file);
    if (session->logType == LOG_TYPE_NONE) return INSTALL_NOT_A_LOG;

    unsigned read = 0;
    char* body = ReadLogBody(session->file, session->logType, LOG_SIGNATURE_LENGTH, &read);
    if (!body) return INSTALL_NO_MEMORY;
    session->readPosition = LOG_SIGNATURE_LENGTH + read;
    LogRecord* oldHead = session->records;
    int status = ParseLogBody(body, &session->records);
    if (status == INSTALL_OK) status = IndexNewRecords(session, oldHead);
    FreeBlock(body);
    return status;
}

// The full log path: a path with a colon as it is, any other below the current directory.
// 0 when the result does not fit.
static int ResolveLogPath(const char* path, char* out)
{
    out[0] = 0;
    if (!path) return 1;
    int hasColon = 0;
    for (const char* p = path; *p; p = NextChar(p))
        if (*p == ':') hasColon = 1;
    if (hasColon) {
        if (TextLength(path) >= MAX_PATH) return 0;
        CopyText(out, path);
        return 1;
    }
    char current[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(MAX_PATH, current);
    if (n == 0 || n >= MAX_PATH) return 0;
    *FindTrailingSeparators(current) = 0;
    if (TextLength(current) + 1 + TextLength(path) >= MAX_PATH) return 0;
    FormatText(out, MAX_PATH, "%s\\%s", current, path);
    return 1;
}

// ---- interface ----

InstallSession* OpenInstallLog(const char* logPath, int* status)
{
    int dummy;
    if (!status) status = &dummy;
    *status = INSTALL_OK;

    InstallSession* session = (InstallSession*)AllocateZeroedBlock(1, sizeof(InstallSession));
    if (!session) {
        *status = INSTALL_NO_MEMORY;
        return nullptr;
    }
    session->file = INVALID_HANDLE_VALUE;
    if (!ResolveLogPath(logPath, session->logPath)) {
        FreeBlock(session);
        *status = INSTALL_NOT_FOUND;
        return nullptr;
    }
    DWORD n = GetCurrentDirectoryA(MAX_PATH, session->sourceFolder);
    if (n == 0 || n >= MAX_PATH) session->sourceFolder[0] = 0;
    *FindTrailingSeparators(session->sourceFolder) = 0;
    CopyText(session->destFolder, kDefaultDestFolder);
    session->real = 1;

    if (!session->logPath[0]) return session;

    // The opening is one operation: the log's folder chain is looked up once for all its records.
    PathFacts facts;
    StartPathFacts(&facts);
    int result = INSTALL_OK;
    int created = !FileExists(session->logPath) || IsEmptyFile(session->logPath);
    if (created) result = CreateNewLog(session);
    if (result == INSTALL_OK) result = OpenExistingLog(session);
    // Everything after this end is the session's own (a log it made holds nothing else).
    session->openedSize = created ? (unsigned)LOG_SIGNATURE_LENGTH : session->readPosition;
    EndPathFacts(&facts);
    if (result != INSTALL_OK) {
        ReleaseSession(session);
        *status = result;
        return nullptr;
    }
    return session;
}

int CloseInstallLog(InstallSession* session)
{
    if (!session) return INSTALL_NO_SESSION;
    ReleaseSession(session);
    return INSTALL_OK;
}

int SetInstallOption(InstallSession* session, int option, const void* value)
{
    if (!session) return INSTALL_NO_SESSION;
    switch (option) {
    case INSTALL_OPT_SOURCE:
    case INSTALL_OPT_DEST: {
        const char* text = value ? (const char*)value : "";
        // A folder that does not fit is refused rather than cut short.
        if (TextLength(text) >= MAX_PATH) return INSTALL_BAD_OPTION;
        char* folder = option == INSTALL_OPT_SOURCE ? session->sourceFolder : session->destFolder;
        CopyText(folder, text);
        *FindTrailingSeparators(folder) = 0;
        return INSTALL_OK;
    }
    case INSTALL_OPT_REAL:
        session->real = (int)(intptr_t)value;
        return INSTALL_OK;
    case INSTALL_OPT_CALLBACK:
        session->callback = (InstallCallback)value;
        return INSTALL_OK;
    case INSTALL_OPT_USERDATA:
        session->userData = const_cast<void*>(value);
        return INSTALL_OK;
    }
    return INSTALL_BAD_OPTION;
}

void* GetInstallOption(InstallSession* session, int option)
{
    if (!session) return (void*)(intptr_t)INSTALL_NO_SESSION;
    switch (option) {
    case INSTALL_OPT_SOURCE: return session->sourceFolder;
    case INSTALL_OPT_DEST: return session->destFolder;
    case INSTALL_OPT_REAL: return (void*)(intptr_t)session->real;
    case INSTALL_OPT_CALLBACK: return (void*)session->callback;
    case INSTALL_OPT_USERDATA: return session->userData;
    }
    return nullptr;
}

// Takes in the records that other programs appended since the last read.
static void ReadAppendedRecords(InstallSession* session)
{
    if (session->file == INVALID_HANDLE_VALUE) return;
    DWORD size = GetFileSize(session->file, nullptr);
    if (size == 0xFFFFFFFF || size <= session->readPosition) return;
    // Read under the append lock, so that no record is taken in half written (a run holds it
    // already, and the same handle could not take it again).
    int held = session->appendLockHeld;
    if (!held && !LockLogAppends(session->file)) return;
    unsigned read = 0;
    char* tail = ReadLogBody(session->file, session->logType, session->readPosition, &read);
    if (!held) UnlockLogAppends(session->file);
    if (!tail) return;
    // Unlike the opening, a line that cannot be allocated here is passed over.
    for (const char* line = tail; line; line = NextLine(line)) {
        LogRecord* record = ParseLogLine(line, nullptr);
        if (record) AddRecord(session, record);
    }
    session->readPosition += read;
    FreeBlock(tail);
}

// Whether the session holds a record that is the same as the normalised text.
static int HoldsRecord(InstallSession* session, const char* normal)
{
    for (IndexEntry* entry = session->index[RecordHash(normal) % RECORD_HASH_SIZE]; entry; entry = entry->next)
        if (SameRecord(entry->record->text, normal)) return 1;
    return 0;
}

// What the close of a handle of its own gave each append, the held handle gives by a commit:
// on Windows 95 and 98 the size a write gives a FAT file reaches its directory entry, where
// the disk keeps it and where other programs opening the log find it, only when the file is
// committed or closed, so a record would otherwise be lost with the power or a crash of the
// system. Windows NT keeps one size for all handles of a file and writes it back as it does
// after a close.
static void CommitLikeClose(HANDLE file)
{
    if (GetPlatformId() == PLATFORM_WIN9X) FlushFileBuffers(file);
}

// ---- runs of records ----

// A run lets go of the lock after this long or this many records, and takes the next record
// under a lock of its own: another writer finds the lock free between the two.
static const unsigned kRunLockMs = 20;
static const unsigned kRunLockRecords = 64;

void BeginLogAppendRun(InstallSession* session)
{
    if (session) session->appendRun = 1;
}

void LetLogWritersIn(InstallSession* session)
{
    if (!session || !session->appendLockHeld) return;
    UnlockLogAppends(session->file);
    session->appendLockHeld = 0;
}

void EndLogAppendRun(InstallSession* session)
{
    if (!session) return;
    LetLogWritersIn(session);
    session->appendRun = 0;
}

// Appends the text at the log's end: under the lock the run holds (taken here when the run has
// none), or under one taken for this record alone.
static int AppendRecordText(InstallSession* session, const char* text, unsigned* end)
{
    if (session->appendLockHeld && (GetTickCount() - session->lockTakenAt >= kRunLockMs ||
                                    session->recordsUnderLock >= kRunLockRecords)) {
        LetLogWritersIn(session);
    } else if (session->appendRun && !session->appendLockHeld && LockLogAppends(session->file)) {
        session->appendLockHeld = 1;
        session->lockTakenAt = GetTickCount();
        session->recordsUnderLock = 0;
    }
    if (!session->appendLockHeld) return AppendRecordsToHandle(session->file, session->logType, &text, 1, end);
    ++session->recordsUnderLock;
    return AppendRecordsHoldingLock(session->file, session->logType, &text, 1, end);
}

// Adds a parsed record to the session and appends its text to the file.
static int StoreRecord(InstallSession* session, LogRecord* record)
{
    int status = AddRecord(session, record);
    if (status) return status;

    if (session->file == INVALID_HANDLE_VALUE) return INSTALL_OK;
    // Through the handle the session holds: the append lock, not a handle of its own, is what
    // lets another writer's records land between the session's.
    unsigned end = 0;
    status = AppendRecordText(session, record->text, &end);
    if (status) return status;
    CommitLikeClose(session->file);
    // The end this append made: what others append from now on is taken in by the next read.
    session->readPosition = end;
    return INSTALL_OK;
}

int IsRecordLogged(InstallSession* session, const char* text)
{
    if (!session || !text) return 0;
    ReadAppendedRecords(session);

    size_t length = TextLength(text) + 1;
    char* normal = (char*)AllocateBlock(length);
    if (normal) {
        CopyBytes(normal, text, length);
        NormaliseRecord(&normal);
    }
    int found = HoldsRecord(session, normal ? normal : text);
    FreeIfNotNull(normal);
    return found;
}

int AppendLogRecord(InstallSession* session, const char* text)
{
    if (!session) return INSTALL_NO_SESSION;
    int status = 0;
    LogRecord* record = ParseLogLine(text, &status);
    if (status) return status;
    if (!record) return INSTALL_OK;   // a blank line is no record
    return StoreRecord(session, record);
}

// Raises (or starts) the SharedDLLs reference count of the item. The value is named by the
// long form of the path, the form other products use and the one the uninstall engine reads,
// whatever form the caller gave: a short-name destination must count on the same value.
static void TakeSharedReference(InstallSession* session, const char* path, int existed)
{
    char name[MAX_PATH];
    CopyText(name, path);
    GetLongPath(name, nullptr);
    HKEY key = RegCreateKeyFull(HKEY_LOCAL_MACHINE, kSharedDllsKey, nullptr);
    if (!key) return;
    // What the value was, so that a rollback of this session can put it back.
    NoteSharedValue(session, key, name);
    DWORD count = 1;
    if (existed) {
        unsigned size = 0;
        void* value = RegReadValue(key, name, nullptr, &size);
        if (value) {
            DWORD old = 0;
            CopyBytes(&old, value, size < 4 ? size : 4);
            count = old + 1;
            FreeBlock(value);
        } else {
            count = 2;   // the earlier owner never counted, and this installation
        }
    }
    RegWriteValue(key, name, REG_DWORD, &count, sizeof count);
    RegCloseKey(key);
}

void LogInstalledItem(InstallSession* session, const char* path, int shared, int existed)
{
    if (!session || !path || !session->real) return;
    // An item that was there before and is not shared stays when the installation is removed.
    if (existed && !shared) return;
    // A record's path must fit the log's 260-byte path buffers.
    if (TextLength(path) >= MAX_PATH) return;

    char escaped[LOG_ESCAPED_CAPACITY];
    CopyText(escaped, path);
    if (!EscapeText(escaped)) return;
    char stamp[17];
    MakeTimestamp(stamp);
    char record[sizeof escaped + 32];
    FormatText(record, sizeof record, "%s:Delete::\"%s\"", stamp, escaped);

    // One record and one reference per item and session. The record is normalised once for
    // the check and the log alone: the long form of its path costs a directory search for
    // every component. The reference is taken before the record is written: should the
    // process end between the two, a count stays one too high (the file is kept) rather than
    // a removal lowering a count this installation never raised.
    LogRecord* node = ParseLogLine(record, nullptr);
    if (node) {
        ReadAppendedRecords(session);
        if (HoldsRecord(session, node->text)) {
            FreeRecordList(node);
            return;
        }
        if (shared) TakeSharedReference(session, path, existed);
        StoreRecord(session, node);
    } else {
        if (IsRecordLogged(session, record)) return;
        if (shared) TakeSharedReference(session, path, existed);
        AppendLogRecord(session, record);
    }
}

void FlushLogRecords(InstallSession* session)
{
    if (!session || !session->logPath[0]) return;
    unsigned count = 0;
    for (LogRecord* r = session->records; r; r = r->next) ++count;
    if (!count) return;
    // The records gathered before the file was made, oldest first, land in one write.
    const char** order = (const char**)AllocateBlock(count * sizeof(const char*));
    if (order) {
        unsigned i = count;
        for (LogRecord* r = session->records; r; r = r->next) order[--i] = r->text;
        int status = AppendRecordsToFile(session->logPath, session->logType, order, count);
        FreeBlock(order);
        if (status != LOG_NO_MEMORY) return;
    }
    // No room for the order: walk the list once for every record, oldest first.
    for (unsigned k = count; k > 0; --k) {
        LogRecord* r = session->records;
        for (unsigned step = 1; step < k; ++step) r = r->next;
        AppendRecordToFile(session->logPath, session->logType, r->text);
    }
}
