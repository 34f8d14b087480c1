#include "registration_record.h"

#include <windows.h>
#include "runtime/format.h"
#include "runtime/text.h"

void ProgramFolder(char* folder, unsigned size)
{
    DWORD length = GetModuleFileNameA(nullptr, folder, size);
    if (length == 0 || length >= size) {
        folder[0] = 0;
        return;
    }
    char* last = nullptr;
    // CharNextA steps over double-byte characters, whose second byte may equal a backslash.
    for (char* p = folder; *p; p = CharNextA(p))
        if (*p == '\\') last = p;
    // "C:\demo\register.exe" becomes "C:\demo", but "C:\register.exe" becomes "C:\", because "C:"
    // alone would mean the drive's current folder.
    if (!last) folder[0] = 0;
    else if (last > folder && last[-1] == ':') last[1] = 0;
    else *last = 0;
}

int IsValidRegistration(const char* name, const char* email)
{
    const char* at = FindChar(email, '@');
    return name[0] && at && at > email && at[1] && !FindChar(at + 1, '@');
}

int SaveRegistration(const char* name, const char* email)
{
    char path[MAX_PATH + 32];
    ProgramFolder(path, MAX_PATH);
    if (!path[0]) return 0;
    size_t length = TextLength(path);
    FormatText(path + length, sizeof path - length, "%sregistration.txt", path[length - 1] == '\\' ? "" : "\\");
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    char text[1024];
    int size = FormatText(text, sizeof text, "Name: %s\r\nE-mail: %s\r\n", name, email);
    if (size < 0 || size >= (int)sizeof text) size = (int)TextLength(text);
    DWORD written = 0;
    BOOL ok = WriteFile(file, text, (DWORD)size, &written, nullptr) && written == (DWORD)size;
    CloseHandle(file);
    return ok;
}
