// Stands in for register.exe in the wizard tests: writes its command line and working folder
// to register_run.txt beside itself, then runs until the test sets the event
// "gitest_fake_register_end" (or a minute has passed).
#include <windows.h>
#include <stdio.h>
#include <string.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    HANDLE end = CreateEventA(nullptr, TRUE, FALSE, "gitest_fake_register_end");
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    char* slash = strrchr(path, '\\');
    if (slash) strcpy(slash + 1, "register_run.txt");
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof folder, folder);
    FILE* run = fopen(path, "wb");
    if (run) {
        fprintf(run, "%s\r\n%s\r\n", GetCommandLineA(), folder);
        fclose(run);
    }
    WaitForSingleObject(end, 60000);
    return 0;
}
