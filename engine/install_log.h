// The install log: a 13-byte signature giving the log type, then a body of records, one a line,
// plain (type 1) or scrambled by file offset (type 2). Records are kept normalised.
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

enum {
    RECORD_NONE = 0,
    RECORD_DELETE = 1,
    RECORD_REG_DELETE_KEY = 2,
    RECORD_REG_DELETE_VALUE = 3,
    RECORD_DEPENDENCY = 4
};

enum { RECORD_HASH_SIZE = 599 };

struct LogRecord {
    LogRecord* next;
    char* text;   // normalised, NUL-terminated, owned by the node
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
void EscapeText(char* text);     // in place; the buffer holds at least 520 bytes
void UnescapeText(char* text);   // in place
unsigned RecordHash(const char* text);
int SameRecord(const char* a, const char* b);

void FreeRecordList(LogRecord* list);
