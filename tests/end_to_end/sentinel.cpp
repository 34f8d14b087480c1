// A program that refuses to let Windows end: its top-level window answers every end-session
// query with FALSE and writes the query down, so a restart request can be observed without
// any restart taking place.
//   sentinel.exe <log file> <ready event name>
// The log gets one line per message: "query <lParam>" and "end <wParam>". The event is set once
// the window exists. WM_CLOSE ends the program.
#include <windows.h>
#include <stdio.h>
#include <string.h>

static char g_logPath[MAX_PATH];

static void Note(const char* line)
{
    HANDLE file = CreateFileA(g_logPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return;
    SetFilePointer(file, 0, NULL, FILE_END);
    DWORD written;
    WriteFile(file, line, (DWORD)strlen(line), &written, NULL);
    CloseHandle(file);
}

static LRESULT CALLBACK SentinelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    char line[64];
    switch (message) {
    case WM_QUERYENDSESSION:
        sprintf(line, "query %ld\r\n", (long)lParam);
        Note(line);
        return FALSE;   // veto: the session must not end
    case WM_ENDSESSION:
        sprintf(line, "end %lu\r\n", (unsigned long)wParam);
        Note(line);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The two arguments: a quoted or plain log path, then the event name.
static int ParseArguments(const char* line, char* eventName)
{
    while (*line == ' ') ++line;
    const char* end;
    if (*line == '"') {
        ++line;
        end = strchr(line, '"');
    } else {
        end = strchr(line, ' ');
    }
    if (!end || end - line >= MAX_PATH) return 0;
    memcpy(g_logPath, line, end - line);
    g_logPath[end - line] = '\0';
    line = end + (*end == '"');
    while (*line == ' ') ++line;
    if (!*line || strlen(line) >= MAX_PATH) return 0;
    strcpy(eventName, line);
    return 1;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR arguments, int)
{
    char eventName[MAX_PATH];
    if (!ParseArguments(arguments, eventName)) return 2;

    WNDCLASSA wc = {};
    wc.lpfnWndProc = SentinelProc;
    wc.hInstance = instance;
    wc.lpszClassName = "GiSentinel";
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    if (!RegisterClassA(&wc)) return 3;
    HWND window = CreateWindowA("GiSentinel", "GI sentinel", WS_OVERLAPPEDWINDOW, 0, 0, 160, 60, NULL, NULL,
                                instance, NULL);
    if (!window) return 4;
    ShowWindow(window, SW_SHOWNOACTIVATE);

    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName);
    if (ready) {
        SetEvent(ready);
        CloseHandle(ready);
    }
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
