// The install log: a 13-byte signature giving the log type, then a body of records, one a line,
// plain (type 1) or scrambled by file offset (type 2). Records are kept normalised.
// Record texts and the buffers handed out here come from AllocateBlock and are released with FreeBlock.
#pragma once
#include <stddef.h>

#ifdef _WIN32
#include <windows.h>
typedef HANDLE LogFileHandle;
#else
typedef void* LogFileHandle;
#endif

enum { LOG_TYPE_NONE = 0, LOG_TYPE_PLAIN = 1, LOG_TYPE_SCRAMBLED = 2 };
enum { LOG_SIGNATURE_LENGTH = 13 };

// The key byte of file offset n is the low byte of LOG_KEY_BASE ^ (n mod (LOG_KEY_PRIME - 1))
// mod LOG_KEY_PRIME. Every program that reads or writes logs uses these two values.
enum { LOG_KEY_PRIME = 4093, LOG_KEY_BASE = 139 };

// Status codes of the log functions (the install engine's numbers).
enum { LOG_OK = 0, LOG_CANNOT_OPEN = 1, LOG_NO_MEMORY = 3 };

enum {
    RECORD_NONE = 0,
    RECORD_DELETE = 1,
    RECORD_REG_DELETE_KEY = 2,
    RECORD_REG_DELETE_VALUE = 3,
    RECORD_DEPENDENCY = 4
};

enum { RECORD_HASH_SIZE = 599 };

// Escaped texts of paths are worked on in buffers of this size (every byte of a MAX_PATH
// path may be doubled).
enum { LOG_ESCAPED_CAPACITY = 520 };

struct LogRecord {
    LogRecord* next;
    char* text;   // normalised, NUL-terminated, in the node's own block (freed with it)
};

int LogTypeOfSignature(const char* signature);
const char* LogSignatureOfType(int type);
int ReadLogType(LogFileHandle file);
void ScrambleLogBytes(int type, char* bytes, unsigned offset, unsigned count);
unsigned char LogKeyByte(unsigned offset);
char* MakeTimestamp(char* buffer);

char* LineEnd(const char* position);
char* NextLine(const char* position);
int IsBlankLine(const char* position);
LogRecord* ParseLogLine(const char* position, int* status);
void NormaliseRecord(char** text);
int RecordKind(const char* text);
char* FieldStart(const char* text, int n);
char* FindOutsideQuotes(const char* text, char c);
char* FindUnescaped(const char* text, char c);
// The bytes between the two quotes of field n's quoted argument: 1 and *start/*end set, or 0.
int QuotedArgument(const char* text, int n, char** start, char** end);
// In place, in a buffer of LOG_ESCAPED_CAPACITY bytes: 1, or 0 with the text unchanged when
// the escaped text would not fit.
int EscapeText(char* text);
void UnescapeText(char* text);   // in place
unsigned RecordHash(const char* text);
int SameRecord(const char* a, const char* b);

void FreeRecordList(LogRecord* list);

// Whole-file helpers of the install session and the uninstall engine.
// The bytes from offset to the end of the file, unscrambled for the log type, in a new buffer
// with a NUL after them; *length (may be null) receives the number read. Null when memory runs out.
char* ReadLogBody(LogFileHandle file, int type, unsigned offset, unsigned* length);
// Takes a body line by line and puts every record at the front of *list, so the last line ends
// up first. LOG_NO_MEMORY at the first line that cannot be allocated (earlier records stay),
// else LOG_OK.
int ParseLogBody(const char* body, LogRecord** list);
// ReadLogBody and ParseLogBody in one, a piece of the file at a time, so that the text of a
// large log is never held whole beside its records: the same records, and the same status.
int ReadLogRecords(LogFileHandle file, int type, unsigned offset, LogRecord** list);
// Appends CR LF and the text at the current end of the log file at path, scrambled for the
// offsets where they land, in one write. The append holds the log's append lock from the
// reading of the end to the write, so the appends of several programs never overlap.
// LOG_CANNOT_OPEN when the file cannot be opened for writing (or the lock never comes, or the
// write fails), LOG_NO_MEMORY, else LOG_OK.
int AppendRecordToFile(const char* path, int type, const char* text);
// AppendRecordToFile of several records, oldest first, in one write.
int AppendRecordsToFile(const char* path, int type, const char* const* texts, unsigned count);
// The same append through a handle the caller holds open for writing (shared with the log's
// other writers), under the same lock; *endAfter (may be null) receives the end of the file
// that the write made. Unlike a close, it does not commit the file.
int AppendRecordsToHandle(LogFileHandle file, int type, const char* const* texts, unsigned count,
                          unsigned* endAfter);
// AppendRecordsToHandle for a writer that holds the append lock already (LockLogAppends
// through the same handle), to make several appends in a row under one taking of the lock.
int AppendRecordsHoldingLock(LogFileHandle file, int type, const char* const* texts, unsigned count,
                             unsigned* endAfter);
// The append lock of a log, for a reader that must not meet an append half written: 1 once
// held (waiting while another writer holds it), 0 when it never came.
int LockLogAppends(LogFileHandle file);
void UnlockLogAppends(LogFileHandle file);
