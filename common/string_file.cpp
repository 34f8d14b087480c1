#include "string_file.h"

#include <windows.h>
#include <cstdarg>
#include "scramble_table.h"
#include "runtime/file_stream.h"
#include "runtime/format.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace {

// Formats into an error text buffer and returns it; a text that does not fit is cut and
// still ends with a NUL (as the formatting of old C runtimes did not).
char* FormatError(char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatTextList(buffer, STRING_FILE_ERROR_SIZE, format, args);
    va_end(args);
    buffer[STRING_FILE_ERROR_SIZE - 1] = 0;
    return buffer;
}

enum ReadResult { READ_OK, READ_NOT_OPENED, READ_NO_MEMORY, READ_SHORT };

// Reads a whole file, without line-end conversion, into a new buffer of size + 1 bytes that
// ends with a NUL. The size is counted byte by byte first; the buffer, once allocated, is
// handed out even when the read falls short.
ReadResult ReadWholeFile(const char* fileName, char** text, unsigned* size)
{
    FileStream* file = OpenFileStream(fileName, STREAM_READ);
    if (!file) return READ_NOT_OPENED;
    *size = 0;
    while (ReadStreamByte(file) != -1 && *size < 0xFFFFFFFEu) ++*size;
    SeekFileStream(file, 0, STREAM_FROM_START);
    *text = static_cast<char*>(AllocateBlock(*size + 1));
    size_t got = *text && *size ? ReadFileStream(file, *text, *size) : 0;
    CloseFileStream(file);
    if (!*text) return READ_NO_MEMORY;
    if (got < *size) return READ_SHORT;
    (*text)[*size] = 0;
    return READ_OK;
}

int IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int IsNameChar(char c)
{
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

// The first ASCII letter at or after p, looking past the end of the line: a name line
// without a letter takes its name from further on in the text.
char* FindFirstLetter(char* p)
{
    for (; *p; ++p)
        if (IsAsciiLetter(*p)) return p;
    return nullptr;
}

// A heap copy of a table of pointers into one text buffer, rebased onto another buffer.
// Unfilled (null) elements stay null.
char** RebaseTable(char** table, unsigned count, const char* from, char* to)
{
    char** copy = static_cast<char**>(AllocateZeroedBlock(count ? count : 1, sizeof(char*)));
    if (!copy) return nullptr;
    for (unsigned i = 0; i < count; ++i)
        if (table[i]) copy[i] = to + (table[i] - from);
    return copy;
}

// ---- the line rules, shared by the members and SplitStringTable ----

char* LineAfter(char* position)
{
    char* lineFeed = FindChar(position, '\n');
    return lineFeed ? lineFeed + 1 : nullptr;
}

int IsNameLine(const char* line)
{
    return line[0] == '#' && line[1] == '#';
}

int IsCommentLine(const char* line)
{
    return line[0] == '/' && line[1] == '/';
}

void CutName(char* name)
{
    if (!name) return;
    while (IsNameChar(*name)) ++name;
    *name = 0;
}

void CutValue(char* value)
{
    if (!value) return;
    if (IsNameLine(value) || IsCommentLine(value)) {
        *value = 0;
        return;
    }
    for (char* line = LineAfter(value); line; line = LineAfter(line)) {
        if (IsNameLine(line) || IsCommentLine(line)) {
            // Drop the line end before the next name or comment line: "\n", or "\r\n".
            line[-1] = 0;
            if (line - 1 > value && line[-2] == '\r') line[-2] = 0;
            return;
        }
    }
}

// The debug display of one entry; it borrows the error text, and is no error.
void ShowEntry(const char* name, const char* value, void* errorText)
{
    FormatError(static_cast<char*>(errorText), "'%s' = '%s'", name, value);
    MessageBoxA(NULL, static_cast<char*>(errorText), NULL, MB_OK);
}

}  // namespace

int SplitStringTable(char* text, StringTableEntries* entries, StringEntryShown shown, void* context)
{
    entries->count = 0;
    entries->filled = 0;
    entries->names = nullptr;
    entries->values = nullptr;
    entries->nameWithoutValue = nullptr;
    for (char* line = text; line; line = LineAfter(line))
        if (IsNameLine(line)) ++entries->count;
    if (entries->count == 0) return SPLIT_NO_NAMES;
    // Zero-filled, so that the tables of a split that stops early hold no stray pointers.
    entries->names = static_cast<char**>(AllocateZeroedBlock(entries->count, sizeof(char*)));
    entries->values = static_cast<char**>(AllocateZeroedBlock(entries->count, sizeof(char*)));
    if (!entries->names || !entries->values) return SPLIT_NO_MEMORY;

    unsigned filled = 0;
    for (char* line = text; line && filled < entries->count; line = LineAfter(line)) {
        if (!IsNameLine(line)) continue;
        char* name = FindFirstLetter(line);
        if (!name) return SPLIT_NO_LETTER;
        char* value = LineAfter(line);
        while (value && (IsNameLine(value) || IsCommentLine(value)))
            value = LineAfter(value);
        if (!value) {
            CutName(name);
            entries->nameWithoutValue = name;
            return SPLIT_NO_TEXT;
        }
        entries->names[filled] = name;
        entries->values[filled] = value;
        entries->filled = ++filled;
    }

    for (unsigned i = 0; i < filled; ++i) {
        CutName(entries->names[i]);
        CutValue(entries->values[i]);
        if (shown) shown(entries->names[i], entries->values[i], context);
    }
    return SPLIT_OK;
}

CStringFile::CStringFile(const char* fileName, int debug, unsigned char* scrambleTable)
    : m_fileSize(0), m_nameCount(0), m_textBuffer(nullptr), m_errorPointer(nullptr),
      m_nameTable(nullptr), m_valueTable(nullptr)
{
    m_errorText[0] = 0;
    switch (ReadWholeFile(fileName, &m_textBuffer, &m_fileSize)) {
    case READ_NOT_OPENED:
        m_errorPointer = FormatError(m_errorText, "File not found");
        return;
    case READ_NO_MEMORY:
        m_errorPointer = FormatError(m_errorText, "Could not allocate strfile size of %d bytes.", (int)m_fileSize);
        return;
    case READ_SHORT:
        m_errorPointer = FormatError(m_errorText, "Couldn't read strfile data the second time around.");
        return;
    case READ_OK:
        break;
    }
    if (scrambleTable)
        ScrambleBytes(reinterpret_cast<unsigned char*>(m_textBuffer), m_fileSize, scrambleTable);

    StringTableEntries entries;
    int split = SplitStringTable(m_textBuffer, &entries, debug ? ShowEntry : nullptr, m_errorText);
    m_nameCount = entries.count;
    m_nameTable = entries.names;
    m_valueTable = entries.values;
    switch (split) {
    case SPLIT_NO_NAMES:
        m_errorPointer = FormatError(m_errorText, "Error: strings file has no string names.");
        break;
    case SPLIT_NO_MEMORY:
        m_errorPointer = FormatError(m_errorText, "Could not allocate strfile size of %d bytes.", (int)m_fileSize);
        break;
    case SPLIT_NO_LETTER:
        m_errorPointer = FormatError(m_errorText, "Error: unspecified name in strings file.");
        break;
    case SPLIT_NO_TEXT:
        m_errorPointer = FormatError(m_errorText, "Error reading string data for the string by the name of %s.",
                                     entries.nameWithoutValue);
        break;
    }
}

CStringFile::~CStringFile()
{
    if (m_nameTable) FreeBlock(m_nameTable);
    if (m_valueTable) FreeBlock(m_valueTable);
    if (m_textBuffer) FreeBlock(m_textBuffer);
}

char* CStringFile::GetError()
{
    return m_errorPointer;
}

int CStringFile::MapString(const char* name, char** result)
{
    const char* value = nullptr;
    if (name && m_nameTable && m_valueTable) {
        for (unsigned i = 0; i < m_nameCount && !value; ++i)
            if (m_nameTable[i] && CompareText(m_nameTable[i], name) == 0) value = m_valueTable[i];
    }
    if (!value) {
        m_errorPointer = FormatError(m_errorText, "Error: could not find string %s in the strings file.", name ? name : "");
        return 0;
    }
    size_t size = TextLength(value) + 1;
    *result = static_cast<char*>(AllocateBlock(size));
    if (!*result) {
        m_errorPointer = FormatError(m_errorText, "Error: could not allocate space for string %s during mapping.", name);
        return 0;
    }
    CopyBytes(*result, value, size);
    return 1;
}

CStringFile& CStringFile::operator=(const CStringFile& other)
{
    if (this == &other) return *this;

    char* text = nullptr;
    char** names = nullptr;
    char** values = nullptr;
    bool ok = true;
    if (other.m_textBuffer) {
        text = static_cast<char*>(AllocateBlock(other.m_fileSize + 1));
        ok = text != nullptr;
        if (ok) CopyBytes(text, other.m_textBuffer, other.m_fileSize + 1);
    }
    if (ok && other.m_nameTable) {
        names = RebaseTable(other.m_nameTable, other.m_nameCount, other.m_textBuffer, text);
        ok = names != nullptr;
    }
    if (ok && other.m_valueTable) {
        values = RebaseTable(other.m_valueTable, other.m_nameCount, other.m_textBuffer, text);
        ok = values != nullptr;
    }
    if (!ok) {
        // This object keeps what it had; the failure is recorded like any other.
        FreeBlock(text);
        FreeBlock(names);
        FreeBlock(values);
        m_errorPointer = FormatError(m_errorText, "Could not allocate strfile size of %d bytes.", (int)other.m_fileSize);
        return *this;
    }

    FreeBlock(m_nameTable);
    FreeBlock(m_valueTable);
    FreeBlock(m_textBuffer);
    m_fileSize = other.m_fileSize;
    m_nameCount = other.m_nameCount;
    m_textBuffer = text;
    m_nameTable = names;
    m_valueTable = values;
    CopyBytes(m_errorText, other.m_errorText, sizeof m_errorText);
    m_errorPointer = other.m_errorPointer ? m_errorText : nullptr;
    return *this;
}

char* CStringFile::FindNextLine(char* position)
{
    return LineAfter(position);
}

int CStringFile::IsName(char* line)
{
    return IsNameLine(line);
}

int CStringFile::IsCommented(char* line)
{
    return IsCommentLine(line);
}

void CStringFile::TerminateName(char* name)
{
    CutName(name);
}

void CStringFile::TerminateString(char* value)
{
    CutValue(value);
}
