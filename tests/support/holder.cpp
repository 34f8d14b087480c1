// Test helper: holds a file open for reading and writing without sharing until it is ended.
//   holder.exe EVENTNAME PATH [read]
// With "read" the file is opened for reading alone (still without sharing), as a file of a
// read-only medium can be.
// Signals the named event once the file is held.
#include <windows.h>

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    DWORD access = argc > 3 && lstrcmpA(argv[3], "read") == 0 ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    HANDLE h = CreateFileA(argv[2], access, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 3;
    HANDLE ev = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
    if (ev) SetEvent(ev);
    Sleep(INFINITE);
    return 0;
}
