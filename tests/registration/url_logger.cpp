// A stand-in for the program that opens Internet shortcuts: it appends its command line and
// its working folder ("command line|folder") to C:\gitest\url_log.txt and ends.
#include <windows.h>
#include <stdio.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof folder, folder);
    FILE* log = fopen("C:\\gitest\\url_log.txt", "ab");
    if (!log) return 1;
    fprintf(log, "%s|%s\r\n", GetCommandLineA(), folder);
    fclose(log);
    return 0;
}
