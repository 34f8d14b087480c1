// Stands in for the remover inside a test build of the launcher: writes the command line it
// was started with and its working folder, one a line, to the file named by GI_PROBE_OUT.
// The file appears whole (written under another name, then renamed).
#include <windows.h>
#include <string.h>

static void WriteText(HANDLE file, const char* text)
{
    DWORD written = 0;
    WriteFile(file, text, (DWORD)strlen(text), &written, NULL);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    char out[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("GI_PROBE_OUT", out, sizeof out - 8);
    if (n == 0 || n >= sizeof out - 8) return 1;
    char part[MAX_PATH];
    strcpy(part, out);
    strcat(part, ".part");
    HANDLE file = CreateFileA(part, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return 1;
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof folder, folder);
    WriteText(file, GetCommandLineA());
    WriteText(file, "\n");
    WriteText(file, folder);
    CloseHandle(file);
    MoveFileA(part, out);
    return 0;
}
