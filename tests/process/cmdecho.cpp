// Test helper: writes the command line it was started with and its working folder, one per
// line, to the file named by the environment variable GI_CMDECHO_OUT.
#include <windows.h>

int main()
{
    char out[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("GI_CMDECHO_OUT", out, sizeof out);
    if (n == 0 || n >= sizeof out) return 2;
    char folder[MAX_PATH];
    if (!GetCurrentDirectoryA(sizeof folder, folder)) return 3;
    HANDLE file = CreateFileA(out, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 4;
    const char* line = GetCommandLineA();
    DWORD written;
    WriteFile(file, line, lstrlenA(line), &written, nullptr);
    WriteFile(file, "\n", 1, &written, nullptr);
    WriteFile(file, folder, lstrlenA(folder), &written, nullptr);
    WriteFile(file, "\n", 1, &written, nullptr);
    CloseHandle(file);
    return 0;
}
