#include "remover_start.h"

#include <shellapi.h>

#include "paths.h"
#include "process.h"
#include "scramble_table.h"
#include "string_file.h"
#include "system_library.h"
#include "text_format.h"

namespace {

const DWORD kElevationRequired = 740;   // ERROR_ELEVATION_REQUIRED, Windows Vista and later

const char kBuiltInText[] = "The uninstaller could not be started, so nothing has been removed.\r\n\r\n%s";
const char kBuiltInCaption[] = "Uninstall";

// The shell's start, which asks for an administrator's rights where the program needs them.
// Looked up at run time, from the system folder: the launcher imports nothing of the shell.
HANDLE StartThroughShell(const char* program, const char* arguments, DWORD* error)
{
    typedef BOOL(WINAPI * ExecuteFunction)(SHELLEXECUTEINFOA*);
    ExecuteFunction execute = (ExecuteFunction)(void*)SystemFunction("shell32.dll", "ShellExecuteExA");
    if (!execute) return NULL;
    // Its own folder as working folder, as StartProgram gives it.
    char folder[MAX_PATH];
    lstrcpynA(folder, program, MAX_PATH);
    char* separator = FindLastSeparator(folder);
    if (separator) *separator = '\0';
    SHELLEXECUTEINFOA info;
    ZeroMemory(&info, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpFile = program;
    info.lpParameters = arguments;
    info.lpDirectory = separator ? folder : NULL;
    info.nShow = SW_SHOWNORMAL;
    if (execute(&info) && info.hProcess) return info.hProcess;
    *error = GetLastError();
    return NULL;
}

// A heap copy of the table's entry (freed with free), or null when the table has none or
// cannot be read.
char* TableText(CStringFile& table, const char* name)
{
    char* text = NULL;
    if (table.GetError() || !table.MapString(name, &text)) return NULL;
    return text;
}

}  // namespace

HANDLE StartRemover(const char* program, const char* arguments, DWORD* error)
{
    HANDLE process = StartProgram(program, arguments);
    if (process) return process;
    *error = GetLastError();
    if (*error == kElevationRequired) process = StartThroughShell(program, arguments, error);
    return process;
}

void ReportRemoverNotStarted(const char* program, const char* stringsPath, DWORD error)
{
    // A table that cannot be read (or none: an empty name opens nothing) gives the built-in texts.
    CStringFile table(stringsPath ? stringsPath : "", 0, ScrambleTable());
    char* format = TableText(table, "szRemoverNotStarted");
    char* caption = TableText(table, "szInformation");

    // The system's text of the error; its inserts (%1: the file, as a rule) name the remover copy.
    DWORD_PTR inserts[9];
    for (int i = 0; i < 9; ++i) inserts[i] = (DWORD_PTR)program;
    char reason[512] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY, NULL, error, 0, reason,
                                  sizeof reason, (va_list*)inserts);
    if (!length) wsprintfA(reason, "Error %lu.", error);
    for (length = (DWORD)lstrlenA(reason); length && (reason[length - 1] == '\r' || reason[length - 1] == '\n' ||
                                                      reason[length - 1] == ' ');)
        reason[--length] = '\0';
    // The table's text is formatted as the remover formats its own: only "%s" takes the reason.
    char text[4096];
    FormatWithName(text, sizeof text, format ? format : kBuiltInText, reason);
    MessageBoxA(NULL, text, caption ? caption : kBuiltInCaption, MB_OK | MB_ICONSTOP);

    FreeIfNotNull(format);
    FreeIfNotNull(caption);
}
