// Writing a resource of the running program to a file, and starting another program in its
// own folder.
#include "process.h"
#include "paths.h"
#include "runtime/format.h"
#include "runtime/memory.h"
#include "runtime/text.h"

int WriteResourceToFile(const char* type, const char* name, const char* path)
{
    if (!type || !name || !path) return 0;
    HRSRC found = FindResourceA(nullptr, name, type);
    if (!found) return 0;
    HGLOBAL loaded = LoadResource(nullptr, found);
    if (!loaded) return 0;
    const void* bytes = LockResource(loaded);
    if (!bytes) return 0;
    DWORD size = SizeofResource(nullptr, found);

    // A read-only, hidden or system file would refuse to be replaced.
    if (GetFileAttributesA(path) != 0xFFFFFFFF) SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    DWORD written = 0;
    if (!WriteFile(file, bytes, size, &written, nullptr)) written = 0;
    CloseHandle(file);
    return written == size;
}

namespace {

// The program text without its double quotes: a quoted program names the same file, and
// neither a file name nor a folder can hold a quote.
void CopyUnquoted(const char* program, char* out)
{
    for (const char* p = program; *p;) {
        const char* next = NextChar(p);
        if (*p != '"') {
            CopyBytes(out, p, (size_t)(next - p));
            out += next - p;
        }
        p = next;
    }
    *out = 0;
}

// The program's folder in place: cut at the last backslash, keeping it after a drive's
// colon. 0 when the program is named without a folder.
int CutToFolder(char* program)
{
    char* last = FindLastSeparator(program);
    if (!last) return 0;
    if (last > program && last[-1] == ':') ++last;
    *last = 0;
    return 1;
}

}  // namespace

HANDLE StartProgram(const char* program, const char* arguments)
{
    if (!program) return nullptr;
    size_t programLength = TextLength(program);
    if (programLength > MAX_PATH) return nullptr;

    char application[MAX_PATH + 1];
    char folder[MAX_PATH + 1];
    CopyUnquoted(program, application);
    CopyText(folder, application);
    if (!CutToFolder(folder)) return nullptr;

    // The command line is sized to what it holds: arguments (a log path, for instance) may be
    // long; the system itself takes up to 32767 characters and refuses longer ones.
    char* commandLine = nullptr;
    if (arguments) {
        size_t size = programLength + TextLength(arguments) + 4;
        commandLine = (char*)AllocateBlock(size);
        if (!commandLine) return nullptr;
        FormatText(commandLine, size, FindChar(program, '"') ? "%s %s" : "\"%s\" %s", program, arguments);
    }

    STARTUPINFOA startup;
    FillBytes(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process;
    FillBytes(&process, 0, sizeof process);
    BOOL started = CreateProcessA(commandLine ? nullptr : application, commandLine, nullptr, nullptr, FALSE,
                                  NORMAL_PRIORITY_CLASS, nullptr, folder, &startup, &process);
    FreeIfNotNull(commandLine);
    if (!started) return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}
