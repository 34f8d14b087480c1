// The shipped programs' entry point (they have no C runtime): runs the static constructors,
// calls WinMain with the arguments after the program's name and the show command the
// starting program asked for, and ends the process with WinMain's result.
#include <windows.h>

#include "runtime/static_constructors.h"

namespace {

// The command line after the program's name (quoted or not) and the blanks that follow it.
char* ArgumentsOf(char* line)
{
    char* p = line;
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') ++p;
        if (*p == '"') ++p;
    } else {
        while ((unsigned char)*p > ' ') ++p;
    }
    while (*p && (unsigned char)*p <= ' ') ++p;
    return p;
}

}  // namespace

extern "C" void ProgramStart()
{
    RunStaticConstructors();
    STARTUPINFOA startup;
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    int show = startup.dwFlags & STARTF_USESHOWWINDOW ? startup.wShowWindow : SW_SHOWDEFAULT;
    int result = WinMain(GetModuleHandleA(nullptr), nullptr, ArgumentsOf(GetCommandLineA()), show);
    ExitProcess((UINT)result);
}
