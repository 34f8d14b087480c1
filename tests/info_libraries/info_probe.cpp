// info_probe GETINFO.dll dxver.dll OUT: loads the two libraries by path, asks each of them
// everything and writes the answers to OUT, one per line: processor MHz, memory text, video
// memory text, DirectX version. Run by the tests as a process of its own, so that the
// libraries it may load are the ones the registry allows this program.
#include <windows.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    HMODULE getinfo = LoadLibraryA(argv[1]);
    HMODULE dxver = LoadLibraryA(argv[2]);
    if (!getinfo || !dxver) return 3;
    typedef int(WINAPI * Speed)();
    typedef void(WINAPI * Text)(char*);
    typedef DWORD(WINAPI * Version)(DWORD);
    Speed speed = (Speed)(void*)GetProcAddress(getinfo, "GetProcessorSpeed");
    Text memory = (Text)(void*)GetProcAddress(getinfo, "GetMemory");
    Text video = (Text)(void*)GetProcAddress(getinfo, "FindVideoMemory");
    Version version = (Version)(void*)GetProcAddress(dxver, "MicrosoftDirectXInstalled2");
    if (!speed || !memory || !video || !version) return 4;
    char memoryText[260], videoText[260];
    memset(memoryText, 'x', sizeof memoryText);
    memset(videoText, 'x', sizeof videoText);
    int mhz = speed();
    memory(memoryText);
    video(videoText);
    DWORD directX = version(0);
    if (!memchr(memoryText, 0, sizeof memoryText) || !memchr(videoText, 0, sizeof videoText)) return 5;
    FILE* out = fopen(argv[3], "w");
    if (!out) return 6;
    fprintf(out, "%d\n%s\n%s\n%lu\n", mhz, memoryText, videoText, (unsigned long)directX);
    fclose(out);
    return 0;
}
