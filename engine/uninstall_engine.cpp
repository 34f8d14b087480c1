// Gathering of an install log and the logs it names, and the replay that undoes their records
// newest first across all logs.
#include "uninstall_engine.h"

#include <windows.h>

#include "path_facts.h"
#include "paths.h"
#include "undo_scope.h"
#include "runtime/memory.h"
#include "runtime/text.h"
#include "shared_dlls_names.h"

namespace {

const char ZERO_STAMP[] = "0000000000000000";
enum { STAMP_LENGTH = 16 };

// One opened log of a collection or a replay.
struct LogFile {
    LogRecord* records;   // not yet replayed, newest first
    HANDLE handle;
    int read;
    LogFile* next;
    int type;
    UndoScope scope;      // what the installation of this log can have made
};

// A path of the set of logs found so far.
struct PathEntry {
    PathEntry* next;
    char path[MAX_PATH];
};

// Time stamps compare as text, ignoring ASCII letter case, over at most 16 characters.
int CompareStamps(const char* a, const char* b)
{
    for (int i = 0; i < STAMP_LENGTH; ++i) {
        unsigned char ca = (unsigned char)a[i], cb = (unsigned char)b[i];
        if (ca >= 'A' && ca <= 'Z') ca = (unsigned char)(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = (unsigned char)(cb - 'A' + 'a');
        if (ca != cb) return ca < cb ? -1 : 1;
        if (!ca) break;
    }
    return 0;
}

// Opens a log exclusively, so that a log that an install session or another program holds is
// never read half-written. Null when the file cannot be opened or is not a log.
LogFile* OpenLog(const char* path)
{
    HANDLE handle = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    int type = ReadLogType(handle);
    LogFile* log = type != LOG_TYPE_NONE ? (LogFile*)AllocateZeroedBlock(1, sizeof(LogFile)) : nullptr;
    if (!log) {
        CloseHandle(handle);
        return nullptr;
    }
    log->handle = handle;
    log->type = type;
    return log;
}

void CloseLogFile(LogFile* log)
{
    if (log->handle != INVALID_HANDLE_VALUE && log->handle) CloseHandle(log->handle);
    log->handle = INVALID_HANDLE_VALUE;
}

void ReleaseLog(LogFile* log)
{
    CloseLogFile(log);
    FreeRecordList(log->records);
    FreeBlock(log);
}

// Reads the records a piece at a time; the list ends up newest first. A line that cannot be
// allocated ends the reading, keeping what came before it.
void ReadAllRecords(LogFile* log)
{
    ReadLogRecords(log->handle, log->type, LOG_SIGNATURE_LENGTH, &log->records);
    log->read = 1;
}

// Only the "dependency:" records of a log, newest first: all the collection needs. A line is
// normalised (a directory search for every component of its path) only when its lower-cased
// copy is of that kind; normalising lower-cases no more than that and never changes the kind
// field, so no line of the kind is missed. Reading stops where memory runs out, as it does for
// the whole log.
void ReadDependencyRecords(LogFile* log)
{
    char* body = ReadLogBody(log->handle, log->type, LOG_SIGNATURE_LENGTH, nullptr);
    for (const char* line = body; line; line = NextLine(line)) {
        if (IsBlankLine(line)) continue;
        size_t length = (size_t)(LineEnd(line) - line);
        char* copy = (char*)AllocateBlock(length + 1);
        if (!copy) break;
        CopyBytes(copy, line, length);
        copy[length] = 0;
        LowerCaseText(copy);
        int candidate = RecordKind(copy) == RECORD_DEPENDENCY;
        FreeBlock(copy);
        if (!candidate) continue;
        int status = LOG_OK;
        LogRecord* record = ParseLogLine(line, &status);
        if (status != LOG_OK) break;
        if (record && RecordKind(record->text) == RECORD_DEPENDENCY) {
            record->next = log->records;
            log->records = record;
        } else {
            FreeRecordList(record);
        }
    }
    FreeBlock(body);
    log->read = 1;
}

int InPathSet(const PathEntry* set, const char* path)
{
    for (; set; set = set->next)
        if (CompareText(set->path, path) == 0) return 1;
    return 0;
}

void FreePathSet(PathEntry* set)
{
    while (set) {
        PathEntry* next = set->next;
        FreeBlock(set);
        set = next;
    }
}

// The path of a "dependency:" record, normalised; 0 when the record carries none that fits.
int DependencyPath(const char* text, char* out)
{
    char* start;
    char* end;
    if (!QuotedArgument(text, 4, &start, &end)) return 0;
    size_t length = (size_t)(end - start);
    char* field = (char*)AllocateBlock(length + 1);
    if (!field) return 0;
    CopyBytes(field, start, length);
    field[length] = 0;
    UnescapeText(field);
    int fits = NormalisePath(field, out);
    FreeBlock(field);
    return fits;
}

// Depth first: a log's dependencies are collected before the log's own reading is released,
// and the log stays open meanwhile, so no other name of the same file can be read again.
void CollectLogs(const char* path, PathEntry** set)
{
    if (!FileExists(path)) return;
    char normal[MAX_PATH];
    if (!NormalisePath(path, normal)) return;
    if (InPathSet(*set, normal)) return;
    LogFile* log = OpenLog(normal);
    if (!log) return;
    PathEntry* entry = (PathEntry*)AllocateBlock(sizeof(PathEntry));
    if (!entry) {
        ReleaseLog(log);
        return;
    }
    CopyText(entry->path, normal);
    entry->next = *set;
    *set = entry;

    ReadDependencyRecords(log);
    for (LogRecord* record = log->records; record; record = record->next) {
        char dependency[MAX_PATH];
        if (DependencyPath(record->text, dependency) && FileExists(dependency) && !InPathSet(*set, dependency))
            CollectLogs(dependency, set);
    }
    ReleaseLog(log);
}

// The set from its front as a log path list: the log found last first.
char* MakeLogPathList(const PathEntry* set)
{
    if (!set) return nullptr;
    size_t total = 1;
    for (const PathEntry* e = set; e; e = e->next) total += TextLength(e->path) + 1;
    char* list = (char*)AllocateBlock(total);
    if (!list) return nullptr;
    char* out = list;
    for (const PathEntry* e = set; e; e = e->next) {
        size_t length = TextLength(e->path) + 1;
        CopyBytes(out, e->path, length);
        out += length;
    }
    *out = 0;
    return list;
}

// The log whose next record is the newest, among those whose next record carries a time stamp
// above zero; the earliest in the list among equal ones.
LogFile* ChooseLog(LogFile* logs, const LogFile* exclude)
{
    LogFile* best = nullptr;
    for (LogFile* log = logs; log; log = log->next) {
        if (log == exclude || !log->records) continue;
        const char* stamp = log->records->text;
        if (CompareStamps(stamp, ZERO_STAMP) <= 0) continue;
        if (!best || CompareStamps(stamp, best->records->text) > 0) best = log;
    }
    return best;
}

void RemoveLog(LogFile** logs, LogFile* log)
{
    for (LogFile** link = logs; *link; link = &(*link)->next) {
        if (*link == log) {
            *link = log->next;
            ReleaseLog(log);
            return;
        }
    }
}

// A record held back to the end of the pass, with the scope of its log (which may be released
// before the record's turn comes).
struct HeldRecord {
    HeldRecord* next;
    LogRecord* record;
    UndoScope scope;
};

struct Pass {
    UndoCallback callback;
    void* context;
    int undo;
    SharedCount* counts;
    SharedDllsKey sharedDlls;
    HeldRecord* held;       // the records that go last, in replay order
    HeldRecord** heldTail;
};

void UndoNext(LogFile* log, Pass* pass)
{
    LogRecord* record = log->records;
    log->records = record->next;
    record->next = nullptr;
    HeldRecord* held = GoesLast(&log->scope, record->text) ? (HeldRecord*)AllocateBlock(sizeof(HeldRecord)) : nullptr;
    if (held) {
        held->next = nullptr;
        held->record = record;
        held->scope = log->scope;
        *pass->heldTail = held;
        pass->heldTail = &held->next;
        return;
    }
    UndoParsedRecord(record->text, pass->callback, pass->context, pass->undo, &pass->counts, &pass->sharedDlls,
                     &log->scope);
    FreeRecordList(record);
}

// The uninstall program, the log and the list entry, after everything else: a removal that
// stops before its end keeps the way to finish it.
void UndoHeldRecords(Pass* pass)
{
    while (pass->held) {
        HeldRecord* held = pass->held;
        pass->held = held->next;
        UndoParsedRecord(held->record->text, pass->callback, pass->context, pass->undo, &pass->counts,
                         &pass->sharedDlls, &held->scope);
        FreeRecordList(held->record);
        FreeBlock(held);
    }
}

// Opens and reads every log of the list, in its order; a log named twice is read once, since
// the first opening holds the file exclusively until all are read.
LogFile* ReadLogList(const char* paths)
{
    LogFile* logs = nullptr;
    LogFile** tail = &logs;
    for (const char* path = paths; *path; path += TextLength(path) + 1) {
        if (TextLength(path) >= MAX_PATH) continue;
        LogFile* log = OpenLog(path);
        if (!log) continue;
        MakeUndoScope(path, &log->scope);
        ReadAllRecords(log);
        *tail = log;
        tail = &log->next;
    }
    return logs;
}

// The merge can choose only a log whose next record has a time stamp above zero. A record at or
// below zero (a malformed or hand-edited line) is replayed by its log's own turn when the
// threshold lets it through; once no log can be chosen at all, the log that replayed last (or
// else the first of the list) replays such records in file order until its next record can be
// chosen again or it is finished. Every turn thus undoes a record or hands the turn to the log
// with the newest record, which undoes one next, so the replay ends with every log finished.
void MergeAndReplay(LogFile** logs, Pass* pass)
{
    LogFile* current = ChooseLog(*logs, nullptr);
    LogFile* last = nullptr;
    while (*logs) {
        LogFile* other;
        if (current) {
            other = ChooseLog(*logs, current);
            const char* threshold = other ? other->records->text : ZERO_STAMP;
            while (current->records && CompareStamps(threshold, current->records->text) <= 0)
                UndoNext(current, pass);
        } else {
            current = last ? last : *logs;
            while (current->records && CompareStamps(current->records->text, ZERO_STAMP) <= 0)
                UndoNext(current, pass);
            other = ChooseLog(*logs, nullptr);
        }
        last = current;
        if (!current->records) {
            RemoveLog(logs, current);
            last = nullptr;
        }
        current = other;
    }
}

unsigned CountRecords(const LogFile* logs)
{
    unsigned count = 0;
    for (; logs; logs = logs->next)
        for (const LogRecord* record = logs->records; record; record = record->next) ++count;
    return count;
}

void ReplayLogs(const char* paths, UndoCallback callback, void* context, int undo)
{
    LogFile* logs = ReadLogList(paths);
    // Every log is closed before the first undo: the logs themselves are recorded files.
    for (LogFile* log = logs; log; log = log->next) CloseLogFile(log);
    for (LogFile** link = &logs; *link;) {
        LogFile* log = *link;
        if (log->records) {
            link = &log->next;
        } else {
            *link = log->next;
            ReleaseLog(log);
        }
    }
    Pass pass = { callback, context, undo, nullptr, { nullptr, nullptr, CountRecords(logs) }, nullptr, nullptr };
    pass.heldTail = &pass.held;
    MergeAndReplay(&logs, &pass);
    UndoHeldRecords(&pass);
    while (logs) RemoveLog(&logs, logs);
    FreeSharedCounts(pass.counts);
    if (pass.sharedDlls.key) RegCloseKey(pass.sharedDlls.key);
    FreeSharedDllsNames(pass.sharedDlls.names);
}

}  // namespace

int NormalisePath(const char* path, char* out)
{
    out[0] = 0;
    if (!path) return 0;
    size_t length = TextLength(path);
    if (length >= MAX_PATH) return 0;
    CopyBytes(out, path, length + 1);
    unsigned capacity = MAX_PATH;
    GetLongPathForComparison(out, &capacity);
    LowerCaseText(out);
    return 1;
}

namespace {

void CollectAndDetect(const char* path, char** logListOut, UndoCallback callback, void* context)
{
    PathEntry* set = nullptr;
    CollectLogs(path, &set);
    char* list = MakeLogPathList(set);
    FreePathSet(set);
    *logListOut = list;
    if (!list || !callback) return;
    // The starting log is the list's last path; with the list's closing empty string it is a
    // list of its own, so the detection pass covers the starting log alone.
    const char* start = list;
    for (const char* p = list; *p; p += TextLength(p) + 1) start = p;
    ReplayLogs(start, callback, context, 0);
}

}  // namespace

// One call is one operation: a collection with its detection pass, or an undo pass. What it
// learns of drives and folders is remembered for that call only.
void UninstallFromLog(const char* paths, char** logListOut, UndoCallback callback, void* context)
{
    if (!paths) return;
    PathFacts facts;
    StartPathFacts(&facts);
    if (logListOut) CollectAndDetect(paths, logListOut, callback, context);
    else ReplayLogs(paths, callback, context, 1);
    EndPathFacts(&facts);
}
