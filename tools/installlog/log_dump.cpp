/*
 * Prints an install log as text: a line with its type, then a line for each record that could be
 * parsed. DumpLog reads the whole body into memory, closes the file, parses the body into a linked
 * list, turns that list round and prints it. Records go to the given stream and error messages to
 * stderr, so a partial dump stays usable.
 */
#include "log_dump.h"

#include "install_log.h"
#include "timestamp_text.h"

#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include "runtime/memory.h"

namespace {

// Relinks the nodes in place without allocating: A, B, C becomes C, B, A. The old head is then the
// last node, so callers must go on with the returned pointer; null gives null.
LogRecord* Reversed(LogRecord* list)
{
    LogRecord* reversed = nullptr;
    while (list) {
        LogRecord* next = list->next;
        list->next = reversed;
        reversed = list;
        list = next;
    }
    return reversed;
}

// The time stamp is the text before the first colon outside quotes. Without such a colon the whole
// text is tried, and FormatTimestamp writes "-" unless it is 16 hexadecimal digits.
void PrintRecord(const char* text, FILE* out)
{
    const char* colon = FindOutsideQuotes(text, ':');
    size_t stampLength = colon ? (size_t)(colon - text) : strlen(text);
    char when[TIMESTAMP_TEXT_SIZE];
    FormatTimestamp(text, stampLength, when);
    fprintf(out, "%d\t%u\t%s\t%s\n", RecordKind(text), RecordHash(text), when, text);
}

}  // namespace

int DumpLog(const char* path, FILE* out)
{
    // Sharing for writing lets the dump open a log that another program still holds open for
    // writing.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "installlog: cannot open %s\n", path);
        return DUMP_NOT_A_LOG;
    }
    int type = ReadLogType(file);
    // Printed before the type is tested, so a file that is not a log still gets its type line.
    fprintf(out, "type %d\n", type);
    if (type == LOG_TYPE_NONE) {
        CloseHandle(file);
        return DUMP_NOT_A_LOG;
    }
    char* body = ReadLogBody(file, type, LOG_SIGNATURE_LENGTH, nullptr);
    CloseHandle(file);
    if (!body) {
        fprintf(stderr, "installlog: out of memory\n");
        return DUMP_NO_MEMORY;
    }
    LogRecord* records = nullptr;
    int status = ParseLogBody(body, &records);
    // The records are printed after this, so their text must not point into the body.
    FreeBlock(body);
    records = Reversed(records);
    for (LogRecord* r = records; r; r = r->next) PrintRecord(r->text, out);
    FreeRecordList(records);
    // Tested only after printing and freeing, so the records parsed before a failure are still
    // shown.
    if (status != LOG_OK) {
        fprintf(stderr, "installlog: out of memory; the records after these were not read\n");
        return DUMP_NO_MEMORY;
    }
    return DUMP_OK;
}
