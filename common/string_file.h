// CStringFile reads a string table file: named text values, one "##name" line before each
// value, "//" comment lines, optionally scrambled with a 400-byte table. It reads the whole
// file once, splits it into (name, value) entries in place and hands out copies by name.
//
// setup and remover export every member by its decorated name, so the class is declared for
// export from the executable.
#pragma once

#ifdef _WIN32
#define STRING_FILE_EXPORT __declspec(dllexport)
#else
#define STRING_FILE_EXPORT
#endif

enum { STRING_FILE_ERROR_SIZE = 1200 };

class STRING_FILE_EXPORT CStringFile {
public:
    // Reads and parses the file; scrambleTable is the 400-byte table or null for a plain
    // file. A non-zero debug flag shows every entry in a message box. The outcome is read
    // with GetError.
    CStringFile(const char* fileName, int debug, unsigned char* scrambleTable);
    ~CStringFile();

    // Null while no error has occurred; otherwise the most recent error's text. Errors are
    // sticky: a later successful lookup does not clear them.
    char* GetError();
    // Stores a new heap copy of the named entry's value (freed with FreeBlock) and returns 1;
    // returns 0 and sets the error when no entry has that name or memory runs out.
    int MapString(const char* name, char** result);
    // Makes this object an independent duplicate of another: its own text buffer and
    // tables, the same entries and the same error state.
    CStringFile& operator=(const CStringFile& other);

    // A member-wise copy would free the same buffers twice.
    CStringFile(const CStringFile&) = delete;

private:
    char* FindNextLine(char* position);
    int IsName(char* line);
    int IsCommented(char* line);
    void TerminateName(char* name);
    void TerminateString(char* value);

    unsigned int m_fileSize;
    unsigned int m_nameCount;
    char* m_textBuffer;
    char m_errorText[STRING_FILE_ERROR_SIZE];
    char* m_errorPointer;
    char** m_nameTable;
    char** m_valueTable;
};

// The reader's split of a whole unscrambled text into its entries, for tools that list every
// entry (the class answers by name only, and for a repeated name with the first entry). The
// constructor splits its own copy of the file with it, so both always agree. The text (up to
// its first NUL) is cut in place as described for the class; names and values are heap tables
// of count elements (released with FreeBlock, even after a failure), the first `filled` of them set.
enum {
    SPLIT_OK,
    SPLIT_NO_NAMES,    // no name line at all
    SPLIT_NO_MEMORY,   // the tables could not be allocated
    SPLIT_NO_LETTER,   // no ASCII letter follows a name line anywhere in the text
    SPLIT_NO_TEXT      // no text line follows a name line: nameWithoutValue is its name
};

struct StringTableEntries {
    unsigned count;    // name lines of the text
    unsigned filled;
    char** names;
    char** values;
    char* nameWithoutValue;
};

// Called once per entry, in file order, as soon as the entry is cut (the debug display).
typedef void (*StringEntryShown)(const char* name, const char* value, void* context);

int SplitStringTable(char* text, StringTableEntries* entries, StringEntryShown shown, void* context);
