// Install log: signatures, the offset-keyed scrambling, time stamps, the line and field grammar,
// the normalised form of records, and reading and appending whole logs. Every scan steps with
// NextChar, so a trail byte is never taken for a colon, quote, backslash or line end.
// The system calls are confined to ReadLogType, MakeTimestamp and the file helpers at the end.
#include "install_log.h"
#include "paths.h"

#include <windows.h>
#include "runtime/format.h"
#include "runtime/memory.h"
#include "runtime/text.h"

// ---- signatures ----

namespace {

struct Signature {
    int type;
    const char* text;
};

const Signature kSignatures[] = {
    { LOG_TYPE_PLAIN, "vexo plimtank" },
    { LOG_TYPE_SCRAMBLED, "vexouninstall" },
};

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

// Compares over the signature's 13 characters; a NUL in the text ends it (and mismatches).
int MatchesSignature(const char* text, const char* signature)
{
    for (int i = 0; i < LOG_SIGNATURE_LENGTH; ++i) {
        if (!text[i] || FoldAscii(text[i]) != signature[i]) return 0;
    }
    return 1;
}

}  // namespace

int LogTypeOfSignature(const char* signature)
{
    if (!signature) return LOG_TYPE_NONE;
    for (const Signature& s : kSignatures)
        if (MatchesSignature(signature, s.text)) return s.type;
    return LOG_TYPE_NONE;
}

const char* LogSignatureOfType(int type)
{
    for (const Signature& s : kSignatures)
        if (s.type == type) return s.text;
    return "";
}

// ---- key bytes and scrambling ----

namespace {

const unsigned kKeyPeriod = LOG_KEY_PRIME - 1;

struct KeyTable {
    unsigned char bytes[kKeyPeriod];
};

// Low bytes of LOG_KEY_BASE^e mod LOG_KEY_PRIME for e = 0 .. period - 1.
constexpr KeyTable MakeKeyTable()
{
    KeyTable table{};
    unsigned power = 1;
    for (unsigned e = 0; e < kKeyPeriod; ++e) {
        table.bytes[e] = (unsigned char)(power & 0xFF);
        power = power * LOG_KEY_BASE % LOG_KEY_PRIME;
    }
    return table;
}

// Built by the compiler: constant data, so no thread ever sees it half made.
constexpr KeyTable kKeys = MakeKeyTable();

static_assert(LOG_KEY_PRIME > 256, "the key's low byte must take every value");

}  // namespace

unsigned char LogKeyByte(unsigned offset)
{
    return kKeys.bytes[offset % kKeyPeriod];
}

void ScrambleLogBytes(int type, char* bytes, unsigned offset, unsigned count)
{
    if (type != LOG_TYPE_SCRAMBLED || !bytes) return;
    unsigned e = offset % kKeyPeriod;
    for (unsigned i = 0; i < count; ++i) {
        bytes[i] = (char)(bytes[i] ^ kKeys.bytes[e]);
        if (++e == kKeyPeriod) e = 0;
    }
}

// ---- lines ----

char* LineEnd(const char* position)
{
    const char* p = position;
    while (*p && *p != '\r' && *p != '\n') p = NextChar(p);
    return const_cast<char*>(p);
}

char* NextLine(const char* position)
{
    if (!position) return nullptr;
    const char* p = LineEnd(position);
    while (*p == '\r' || *p == '\n') ++p;
    return *p ? const_cast<char*>(p) : nullptr;
}

int IsBlankLine(const char* position)
{
    const char* end = LineEnd(position);
    for (const char* p = position; p < end; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\v' && *p != '\f') return 0;
    }
    return 1;
}

// The node holds its normalised text right after itself: one block per record, which a session
// holds for every record of its log.
LogRecord* ParseLogLine(const char* position, int* status)
{
    if (status) *status = LOG_OK;
    if (!position || IsBlankLine(position)) return nullptr;
    size_t length = (size_t)(LineEnd(position) - position);
    char* text = (char*)AllocateBlock(length + 1);
    if (!text) {
        if (status) *status = LOG_NO_MEMORY;
        return nullptr;
    }
    CopyBytes(text, position, length);
    text[length] = 0;
    NormaliseRecord(&text);
    size_t normalLength = TextLength(text);
    LogRecord* record = (LogRecord*)AllocateBlock(sizeof(LogRecord) + normalLength + 1);
    if (!record) {
        FreeBlock(text);
        if (status) *status = LOG_NO_MEMORY;
        return nullptr;
    }
    record->next = nullptr;
    record->text = (char*)(record + 1);
    CopyBytes(record->text, text, normalLength + 1);
    FreeBlock(text);
    return record;
}

// ---- fields ----

namespace {

// The first character equal to c that is not escaped and, with outsideQuotes, not inside a
// quoted stretch; or null.
const char* FindCharacter(const char* text, char c, int outsideQuotes)
{
    if (!text) return nullptr;
    int escaped = 0;
    int quoted = 0;
    for (const char* p = text; *p; p = NextChar(p)) {
        if (escaped) {
            escaped = 0;
            continue;
        }
        if (*p == c && !(outsideQuotes && quoted)) return p;
        if (*p == '\\')
            escaped = 1;
        else if (*p == '"')
            quoted = !quoted;
    }
    return nullptr;
}

}  // namespace

char* FindOutsideQuotes(const char* text, char c)
{
    return const_cast<char*>(FindCharacter(text, c, 1));
}

char* FindUnescaped(const char* text, char c)
{
    return const_cast<char*>(FindCharacter(text, c, 0));
}

char* FieldStart(const char* text, int n)
{
    if (!text || n < 1) return nullptr;
    // A separating colon is never escaped nor quoted, so each field starts a fresh scan.
    const char* field = text;
    for (int i = 1; i < n; ++i) {
        const char* colon = FindOutsideQuotes(field, ':');
        if (!colon) return nullptr;
        field = colon + 1;
    }
    return const_cast<char*>(field);
}

int QuotedArgument(const char* text, int n, char** start, char** end)
{
    const char* field = FieldStart(text, n);
    if (!field) return 0;
    const char* open = FindUnescaped(field, '"');
    if (!open) return 0;
    const char* close = FindUnescaped(open + 1, '"');
    if (!close) return 0;
    if (start) *start = const_cast<char*>(open + 1);
    if (end) *end = const_cast<char*>(close);
    return 1;
}

int RecordKind(const char* text)
{
    static const struct {
        const char* keyword;
        int kind;
    } kKinds[] = {
        { ":", RECORD_NONE },
        { "delete:", RECORD_DELETE },
        { "regdeletekey:", RECORD_REG_DELETE_KEY },
        { "regdeletevalue:", RECORD_REG_DELETE_VALUE },
        { "dependency:", RECORD_DEPENDENCY },
    };
    const char* colon = FindOutsideQuotes(text, ':');
    if (!colon) return RECORD_NONE;
    for (const auto& k : kKinds)
        if (CompareTextStart(colon + 1, k.keyword, TextLength(k.keyword)) == 0) return k.kind;
    return RECORD_NONE;
}

// ---- escapes ----

int EscapeText(char* text)
{
    if (!text) return 0;
    char escaped[LOG_ESCAPED_CAPACITY];
    size_t length = 0;
    for (const char* p = text; *p;) {
        const char* next = NextChar(p);
        size_t needed = (size_t)(next - p) + (*p == '"' || *p == '\\' ? 1 : 0);
        if (length + needed >= sizeof escaped) return 0;
        if (*p == '"' || *p == '\\') escaped[length++] = '\\';
        while (p < next) escaped[length++] = *p++;
    }
    escaped[length] = 0;
    CopyBytes(text, escaped, length + 1);
    return 1;
}

void UnescapeText(char* text)
{
    if (!text) return;
    char* out = text;
    for (const char* p = text; *p;) {
        if (*p == '\\') {
            ++p;
            if (!*p) break;
        }
        const char* next = NextChar(p);
        while (p < next) *out++ = *p++;
    }
    *out = 0;
}

// ---- normalised form ----

namespace {

// Lower-cases from start up to end, which is a quote or the terminating NUL.
void LowerCaseStretch(char* start, char* end)
{
    char kept = *end;
    *end = 0;
    LowerCaseText(start);
    *end = kept;
}

// Lower-cases the record except the quoted stretches whose opening quote follows "!".
// Quotes are looked for from the second character on.
void LowerCaseRecord(char* text)
{
    if (!*text) return;
    char* stretch = text;
    int inside = 0;
    int keep = 0;
    int escaped = 0;
    for (char* p = NextChar(text); *p; p = NextChar(p)) {
        if (escaped) {
            escaped = 0;
            continue;
        }
        if (*p == '\\') {
            escaped = 1;
            continue;
        }
        if (*p != '"') continue;
        if (!keep) LowerCaseStretch(stretch, p);
        inside = !inside;
        keep = inside && p[-1] == '!';
        stretch = p + 1;
    }
    if (!keep) LowerCaseText(stretch);
}

// Whether the quote opens a stretch that LowerCaseRecord leaves in its letter case; also 1 when
// its scan never meets that quote, so that the letter case is then taken from the disk.
int OpensKeptStretch(const char* text, const char* quote)
{
    if (!*text) return 1;
    int inside = 0;
    int escaped = 0;
    for (const char* p = NextChar(text); *p; p = NextChar(p)) {
        if (escaped) {
            escaped = 0;
            continue;
        }
        if (*p == '\\') {
            escaped = 1;
            continue;
        }
        if (*p != '"') continue;
        inside = !inside;
        if (p == quote) return inside && p[-1] == '!';
    }
    return 1;
}

// The record with the path of its first argument in long form, as a new text; null when the
// record keeps its text: no pair of quotes, a path that does not fit MAX_PATH once unescaped,
// a path that is already long (or has a missing component), or no memory.
char* WithLongPath(const char* text)
{
    char* open = nullptr;
    char* close = nullptr;
    if (!QuotedArgument(text, 4, &open, &close)) return nullptr;
    size_t quotedLength = (size_t)(close - open);
    if (quotedLength >= LOG_ESCAPED_CAPACITY) return nullptr;

    char escaped[LOG_ESCAPED_CAPACITY];
    CopyBytes(escaped, open, quotedLength);
    escaped[quotedLength] = 0;
    UnescapeText(escaped);
    char path[MAX_PATH];
    size_t pathLength = TextLength(escaped);
    if (pathLength >= sizeof path) return nullptr;
    CopyBytes(path, escaped, pathLength + 1);

    // A path that the record keeps in lower case needs no search for a plain name.
    unsigned capacity = sizeof path;
    char* longPath = OpensKeptStretch(text, open - 1) ? GetLongPath(path, &capacity)
                                                      : GetLongPathForComparison(path, &capacity);
    if (!longPath) return nullptr;
    CopyBytes(escaped, path, TextLength(path) + 1);
    if (!EscapeText(escaped)) return nullptr;   // cannot happen: 2 * 259 bytes fit

    size_t longLength = TextLength(escaped);
    if (longLength == quotedLength && CompareBytes(escaped, open, quotedLength) == 0) return nullptr;
    size_t before = (size_t)(open - text);
    size_t after = TextLength(close);
    char* result = (char*)AllocateBlock(before + longLength + after + 1);
    if (!result) return nullptr;
    CopyBytes(result, text, before);
    CopyBytes(result + before, escaped, longLength);
    CopyBytes(result + before + longLength, close, after + 1);
    return result;
}

}  // namespace

void NormaliseRecord(char** text)
{
    if (!text || !*text) return;
    LowerCaseRecord(*text);
    int kind = RecordKind(*text);
    if (kind != RECORD_DELETE && kind != RECORD_DEPENDENCY) return;
    char* longForm = WithLongPath(*text);
    if (!longForm) return;
    FreeBlock(*text);
    *text = longForm;
    // The long names bring back the letter case of the names on disk.
    LowerCaseRecord(*text);
}

// ---- hashing and comparing ----

namespace {

// The first colon of the text (quotes do not matter here), or the whole text.
const char* FromFirstColon(const char* text)
{
    for (const char* p = text; *p; p = NextChar(p))
        if (*p == ':') return p;
    return text;
}

}  // namespace

unsigned RecordHash(const char* text)
{
    unsigned h = 1;
    if (!text) return h;
    for (const char* p = FromFirstColon(text); *p; ++p) {
        unsigned b = (unsigned)(int)(signed char)*p | 0x20u;
        h = h * b % RECORD_HASH_SIZE;
    }
    return h;
}

int SameRecord(const char* a, const char* b)
{
    if (!a || !b) return 0;
    return CompareText(FromFirstColon(a), FromFirstColon(b)) == 0;
}

void FreeRecordList(LogRecord* list)
{
    while (list) {
        LogRecord* next = list->next;
        FreeBlock(list);   // the text is in the node's block
        list = next;
    }
}

int ParseLogBody(const char* body, LogRecord** list)
{
    if (!body || !list) return LOG_OK;
    for (const char* line = body; line; line = NextLine(line)) {
        int status = LOG_OK;
        LogRecord* record = ParseLogLine(line, &status);
        if (status != LOG_OK) return status;
        if (record) {
            record->next = *list;
            *list = record;
        }
    }
    return LOG_OK;
}

// ---- system calls: time and files ----

char* MakeTimestamp(char* buffer)
{
    SYSTEMTIME now;
    FILETIME stamp;
    GetSystemTime(&now);
    SystemTimeToFileTime(&now, &stamp);
    FormatText(buffer, 17, "%08X%08X", (unsigned)stamp.dwHighDateTime, (unsigned)stamp.dwLowDateTime);
    LowerCaseText(buffer);
    return buffer;
}

namespace {

// Moves to an absolute offset; 1 when the file position is there.
int SeekTo(HANDLE file, unsigned offset)
{
    LONG high = 0;
    return SetFilePointer(file, (LONG)offset, &high, FILE_BEGIN) == offset && high == 0;
}

}  // namespace

int ReadLogType(LogFileHandle file)
{
    char signature[LOG_SIGNATURE_LENGTH + 1];
    DWORD got = 0;
    if (!SeekTo(file, 0) || !ReadFile(file, signature, LOG_SIGNATURE_LENGTH, &got, nullptr)) got = 0;
    signature[got] = 0;
    return LogTypeOfSignature(signature);
}

char* ReadLogBody(LogFileHandle file, int type, unsigned offset, unsigned* length)
{
    if (length) *length = 0;
    DWORD size = GetFileSize(file, nullptr);
    if (size == 0xFFFFFFFF) size = 0;
    unsigned wanted = size > offset ? (unsigned)(size - offset) : 0;
    char* body = (char*)AllocateBlock((size_t)wanted + 1);
    if (!body) return nullptr;
    unsigned got = 0;
    if (wanted && SeekTo(file, offset)) {
        while (got < wanted) {
            DWORD read = 0;
            if (!ReadFile(file, body + got, wanted - got, &read, nullptr) || read == 0) break;
            got += (unsigned)read;
        }
    }
    body[got] = 0;
    ScrambleLogBytes(type, body, offset, got);
    if (length) *length = got;
    return body;
}

namespace {

const unsigned kRecordPiece = 65536;

// The end of the complete lines of buffer[0, filled) whose first kept bytes hold no line end:
// just after the last line end among the new bytes, or 0.
size_t CompleteLinesEnd(const char* buffer, size_t kept, size_t filled)
{
    for (size_t end = filled; end > kept; --end)
        if (buffer[end - 1] == '\r' || buffer[end - 1] == '\n') return end;
    return 0;
}

}  // namespace

// Records in the order ParseLogBody gives them: each piece's complete lines are parsed onto the
// front of the list in turn, so the last line of the file still ends up first.
int ReadLogRecords(LogFileHandle file, int type, unsigned offset, LogRecord** list)
{
    if (!list) return LOG_OK;
    DWORD size = GetFileSize(file, nullptr);
    if (size == 0xFFFFFFFF) size = 0;
    unsigned remaining = size > offset ? (unsigned)(size - offset) : 0;
    if (!remaining || !SeekTo(file, offset)) return LOG_OK;

    // The buffer holds the start of a line that the last piece left open, then the new piece.
    char* buffer = nullptr;
    size_t capacity = 0, kept = 0;
    unsigned position = offset;
    int status = LOG_OK, ended = 0;
    while (!ended && status == LOG_OK) {
        unsigned piece = remaining < kRecordPiece ? remaining : kRecordPiece;
        if (kept + piece + 1 > capacity) {
            char* larger = (char*)ResizeBlock(buffer, kept + piece + 1);
            if (!larger) {
                status = LOG_NO_MEMORY;
                break;
            }
            buffer = larger;
            capacity = kept + piece + 1;
        }
        DWORD read = 0;
        if (!piece || !ReadFile(file, buffer + kept, piece, &read, nullptr) || read == 0) {
            read = 0;
            ended = 1;
        }
        ScrambleLogBytes(type, buffer + kept, position, (unsigned)read);
        position += (unsigned)read;
        remaining -= (unsigned)read;
        if (!remaining) ended = 1;
        size_t filled = kept + read;
        // The text ends at its first NUL byte, as a body's does.
        const char* nul = (const char*)FindByte(buffer + kept, 0, read);
        if (nul) {
            filled = (size_t)(nul - buffer);
            ended = 1;
        }
        size_t complete = ended ? filled : CompleteLinesEnd(buffer, kept, filled);
        char after = buffer[complete];
        buffer[complete] = 0;
        status = ParseLogBody(buffer, list);
        buffer[complete] = after;
        kept = filled - complete;
        MoveBytes(buffer, buffer + complete, kept);
    }
    FreeBlock(buffer);
    return status;
}

namespace {

// Writers of one log take turns by this byte, far beyond the end of any log, which no reader
// ever reads: holding it around the reading of the end and the write makes each append land
// whole at the end it found. LockFile does not wait, so a held lock is asked for again, for
// a few seconds at most: another writer holds it only for one write.
const DWORD kAppendLockOffset = 0x7FFFFFFF;
const DWORD kAppendLockWaitMs = 5000;

}  // namespace

int LockLogAppends(LogFileHandle file)
{
    DWORD start = GetTickCount();
    for (int attempt = 0;; ++attempt) {
        if (LockFile(file, kAppendLockOffset, 0, 1, 0)) return 1;
        if (GetTickCount() - start >= kAppendLockWaitMs) return 0;
        Sleep(attempt < 20 ? 0 : 1);
    }
}

void UnlockLogAppends(LogFileHandle file)
{
    UnlockFile(file, kAppendLockOffset, 0, 1, 0);
}

int AppendRecordToFile(const char* path, int type, const char* text)
{
    if (!text) return LOG_CANNOT_OPEN;
    return AppendRecordsToFile(path, type, &text, 1);
}

namespace {

// CR LF and each text, scrambled for the offsets at which they land, written in one write at
// the end the file has under the append lock; locked: the caller holds the lock already.
int AppendUnderLock(HANDLE file, int type, const char* const* texts, unsigned count, unsigned* endAfter, int locked)
{
    if (!texts) return LOG_CANNOT_OPEN;
    size_t total = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (!texts[i]) return LOG_CANNOT_OPEN;
        total += TextLength(texts[i]) + 2;
    }
    char* bytes = (char*)AllocateBlock(total ? total : 1);
    if (!bytes) return LOG_NO_MEMORY;
    size_t at = 0;
    for (unsigned i = 0; i < count; ++i) {
        size_t length = TextLength(texts[i]);
        bytes[at++] = '\r';
        bytes[at++] = '\n';
        CopyBytes(bytes + at, texts[i], length);
        at += length;
    }

    int status = LOG_CANNOT_OPEN;
    if (locked || LockLogAppends(file)) {
        DWORD end = GetFileSize(file, nullptr);
        if (end != 0xFFFFFFFF && SeekTo(file, end)) {
            ScrambleLogBytes(type, bytes, end, (unsigned)total);
            DWORD written = 0;
            if (WriteFile(file, bytes, (DWORD)total, &written, nullptr) && written == total) {
                status = LOG_OK;
                if (endAfter) *endAfter = end + (unsigned)total;
            }
        }
        if (!locked) UnlockLogAppends(file);
    }
    FreeBlock(bytes);
    return status;
}

}  // namespace

int AppendRecordsToFile(const char* path, int type, const char* const* texts, unsigned count)
{
    if (!path || !texts) return LOG_CANNOT_OPEN;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LOG_CANNOT_OPEN;
    int status = AppendUnderLock(file, type, texts, count, nullptr, 0);
    CloseHandle(file);
    return status;
}

int AppendRecordsToHandle(LogFileHandle file, int type, const char* const* texts, unsigned count, unsigned* endAfter)
{
    if (file == INVALID_HANDLE_VALUE || !file) return LOG_CANNOT_OPEN;
    return AppendUnderLock(file, type, texts, count, endAfter, 0);
}

int AppendRecordsHoldingLock(LogFileHandle file, int type, const char* const* texts, unsigned count,
                             unsigned* endAfter)
{
    if (file == INVALID_HANDLE_VALUE || !file) return LOG_CANNOT_OPEN;
    return AppendUnderLock(file, type, texts, count, endAfter, 1);
}
