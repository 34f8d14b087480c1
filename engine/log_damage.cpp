#include "log_damage.h"

#include <windows.h>

#include "install_log.h"
#include "paths.h"
#include "undo_scope.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace {

// Whether the line parses as a record, judged on its lower-cased copy (the line parser's
// normalising goes further only within a path, which the grammar does not look at).
int LineParses(const char* line)
{
    size_t length = (size_t)(LineEnd(line) - line);
    char* copy = (char*)AllocateBlock(length + 1);
    if (!copy) return 1;   // no memory to judge it: the undo's own test still applies
    CopyBytes(copy, line, length);
    copy[length] = 0;
    LowerCaseText(copy);
    int parses = RecordParses(copy);
    FreeBlock(copy);
    return parses;
}

}  // namespace

void FindBodyDamage(const char* body, unsigned length, LogDamage* damage)
{
    if (!body) return;
    unsigned before = damage->damagedLines;
    for (const char* line = body; line; line = NextLine(line)) {
        if (IsBlankLine(line)) continue;
        if (LineParses(line)) ++damage->records;
        else ++damage->damagedLines;
    }
    // The reader stops at a NUL byte: what follows it is never read.
    size_t text = TextLength(body);
    for (size_t i = text; i < length; ++i) {
        if (body[i] != 0) {
            ++damage->damagedLines;
            break;
        }
    }
    if (damage->damagedLines != before) ++damage->damagedLogs;
}

void FindLogDamage(const char* logList, LogDamage* damage)
{
    damage->records = damage->damagedLines = damage->damagedLogs = 0;
    if (!logList) return;
    for (const char* path = logList; *path; path += TextLength(path) + 1) {
        HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        int type = ReadLogType(file);
        if (type != LOG_TYPE_NONE) {
            unsigned length = 0;
            char* body = ReadLogBody(file, type, LOG_SIGNATURE_LENGTH, &length);
            FindBodyDamage(body, length, damage);
            FreeBlock(body);
        }
        CloseHandle(file);
    }
}
