// The uninstall launcher. It lives inside the game's folder, so it cannot remove the game
// itself: it writes the remover it carries and the remover's string table to temporary files,
// starts that remover with both paths and the install log's path, and ends at once, leaving
// nothing of the game's folder open. It shows nothing and always ends with exit code 0. When
// strings.dat is there but cannot be copied, it starts nothing and leaves nothing behind.
#include <windows.h>

#include "paths.h"
#include "process.h"
#include "restart.h"
#include "runtime/memory.h"
#include "runtime/text.h"

static const char kStringsName[] = "\\strings.dat";
// The strings copy is tried for about two seconds before the launcher gives up.
static const int kCopyAttempts = 20;
static const DWORD kCopyRetryMs = 100;

// The install log's path from the text after the program name: one pair of double quotes
// around it is taken off (as a player types a path with blanks in Run, or a shell passes
// one), since a path never holds a double quote and the remover quotes it again. Blanks
// after the closing quote are passed over. The text is changed in place.
static char* LogPathOfArguments(char* arguments)
{
    size_t length = TextLength(arguments);
    while (length > 0 && (arguments[length - 1] == ' ' || arguments[length - 1] == '\t')) --length;
    if (length >= 2 && arguments[0] == '"' && arguments[length - 1] == '"') {
        arguments[length - 1] = '\0';
        return arguments + 1;
    }
    return arguments;
}

// The command line after the program name and the blanks that separate it. Quotes, blanks
// and tabs are never trail bytes of a double-byte character, so a plain byte scan is safe
// here.
static const char* ReceivedArguments()
{
    const char* p = GetCommandLineA();
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') ++p;
        if (*p == '"') ++p;
    } else {
        while (*p && *p != ' ' && *p != '\t') ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// "strings.dat" in the folder of the running program; 0 when the program's path is unknown.
static int StringsFileBesideProgram(char* path)
{
    DWORD length = GetModuleFileNameA(NULL, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 0;
    path[length] = '\0';
    char* separator = FindLastSeparator(path);
    if (!separator) return 0;
    CopyText(separator, kStringsName);
    return 1;
}

// " /s:\"<strings copy>\"" (only with a strings copy) and " /u:\"<log path>\"", as a heap text
// sized to fit, since the log path that arrives is not limited in length.
static char* BuildArguments(const char* stringsCopy, const char* logPath)
{
    static const char kStrings[] = " /s:\"";
    static const char kLog[] = " /u:\"";
    size_t size = TextLength(kLog) + TextLength(logPath) + 2;
    if (stringsCopy) size += TextLength(kStrings) + TextLength(stringsCopy) + 1;
    char* text = (char*)AllocateBlock(size);
    if (!text) return NULL;
    text[0] = '\0';
    if (stringsCopy) {
        AppendToText(text, kStrings);
        AppendToText(text, stringsCopy);
        AppendToText(text, "\"");
    }
    AppendToText(text, kLog);
    AppendToText(text, logPath);
    AppendToText(text, "\"");
    return text;
}

// Copies strings.dat over its temporary copy, trying again for a short while: a virus scanner
// or a backup program may hold the file for a moment.
static int CopyStrings(const char* stringsPath, const char* stringsCopy)
{
    for (int attempt = 0;; ++attempt) {
        if (CopyFileA(stringsPath, stringsCopy, FALSE)) return 1;
        if (attempt + 1 >= kCopyAttempts) return 0;
        Sleep(kCopyRetryMs);
    }
}

static void DeleteIfMade(const char* path)
{
    if (path) DeleteFileA(path);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    char stringsPath[MAX_PATH + sizeof kStringsName];
    int haveStrings = StringsFileBesideProgram(stringsPath) && FileExists(stringsPath);
    // Without its strings the remover would run silently, removing the game without asking:
    // when strings.dat is there but cannot reach the remover, nothing is started at all.
    char* stringsCopy = haveStrings ? MakeTempName(NULL, "dat") : NULL;
    char* removerCopy = (!haveStrings || stringsCopy) ? MakeTempName(NULL, "exe") : NULL;
    int ready = removerCopy != NULL;
    if (ready && haveStrings) ready = CopyStrings(stringsPath, stringsCopy);
    char* received = NULL;
    if (ready) {
        const char* given = ReceivedArguments();
        received = (char*)AllocateBlock(TextLength(given) + 1);
        if (received) CopyText(received, given);
    }
    char* arguments = received ? BuildArguments(stringsCopy, LogPathOfArguments(received)) : NULL;

    HANDLE remover = NULL;
    if (arguments) {
        WriteResourceToFile("EXECUTABLE", "UNINSTALLER", removerCopy);
        remover = StartProgram(removerCopy, arguments);
    }
    if (remover) {
        CloseHandle(remover);   // never waited on: the remover outlives this program
    } else {
        DeleteIfMade(removerCopy);
        DeleteIfMade(stringsCopy);
    }

    FreeBlock(arguments);
    FreeBlock(received);
    FreeIfNotNull(removerCopy);
    FreeIfNotNull(stringsCopy);
    return 0;
}
