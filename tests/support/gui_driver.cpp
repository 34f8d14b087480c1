/*
 * Finds windows by listing the whole desktop afresh and filtering the list by process. The waiting
 * functions repeat that look every 10 ms until the window turns up or the time is over. Controls
 * are then reached by dialog handle and control id, and lists and buttons are worked with window
 * messages. Nothing is kept between calls, so a returned handle can go stale as soon as the
 * process that owns the window closes it.
 */
#include "gui_driver.h"

#include <tlhelp32.h>

namespace testutil {

namespace {

// EnumWindows calls this once per window with the vector that TopLevelWindows passed as parameter;
// returning FALSE would end the listing early.
BOOL CALLBACK CollectWindow(HWND window, LPARAM parameter)
{
    std::vector<TopWindow>* out = reinterpret_cast<std::vector<TopWindow>*>(parameter);
    TopWindow w;
    w.window = window;
    w.processId = 0;
    GetWindowThreadProcessId(window, &w.processId);
    char text[512] = "";
    GetClassNameA(window, text, sizeof text);
    w.className = text;
    // Emptied first, so that a title that cannot be read does not come out as the class name.
    text[0] = '\0';
    GetWindowTextA(window, text, sizeof text);
    w.title = text;
    w.visible = IsWindowVisible(window) != 0;
    out->push_back(w);
    return TRUE;
}

// The size test comes first because it keeps the pointer inside the text. "C:\t\setup.exe" (14
// characters) with the tail "\setup.exe" (10) is compared from offset 4.
bool EndsWithIgnoringCase(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && lstrcmpiA(text.c_str() + text.size() - tail.size(), tail.c_str()) == 0;
}

}  // namespace

std::vector<TopWindow> TopLevelWindows()
{
    std::vector<TopWindow> out;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&out));
    return out;
}

std::vector<HWND> DialogsOf(DWORD processId)
{
    std::vector<HWND> out;
    for (const TopWindow& w : TopLevelWindows())
        if (w.processId == processId && w.visible && w.className == "#32770") out.push_back(w.window);
    return out;
}

HWND WaitForDialog(DWORD processId, const char* title, DWORD timeoutMs)
{
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
    // 0x20, 32 ms. The desktop is looked at before the clock, so even a timeout of 0 gets one
    // look.
    DWORD start = GetTickCount();
    do {
        for (HWND w : DialogsOf(processId))
            if (!title || WindowText(w) == title) return w;
        Sleep(10);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

HWND WaitForMessageBox(DWORD processId, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    do {
        for (HWND w : DialogsOf(processId))
            if (GetDlgItem(w, MESSAGE_BOX_TEXT_ID)) return w;
        Sleep(10);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

bool WaitUntilGone(HWND window, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    while (IsWindow(window) && IsWindowVisible(window)) {
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(10);
    }
    return true;
}

std::string WindowText(HWND window)
{
    char text[4096] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string ItemText(HWND dialog, int id)
{
    char text[4096] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

bool ItemVisible(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    // IsWindowVisible also asks the parents, so a control of a hidden dialog counts as not
    // visible.
    return item && IsWindowVisible(item);
}

RECT WindowRect(HWND window)
{
    // Stays all zero when the window no longer exists, since the call then fails; otherwise it
    // holds screen coordinates.
    RECT r = {0, 0, 0, 0};
    GetWindowRect(window, &r);
    return r;
}

std::vector<std::string> ListBoxItems(HWND dialog, int id)
{
    std::vector<std::string> items;
    HWND list = GetDlgItem(dialog, id);
    if (!list) return items;
    LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = SendMessageA(list, LB_GETTEXTLEN, (WPARAM)i, 0);
        // An entry can vanish after the count was taken; LB_ERR is negative and would spoil the
        // buffer size.
        if (length < 0) continue;
        // Room for the text in UTF-16: Wine 8 answers an ANSI LB_GETTEXT from another process
        // with the list box's UTF-16 text.
        std::vector<char> buffer(((size_t)length + 1) * sizeof(WCHAR) + 16, '\0');
        SendMessageA(list, LB_GETTEXT, (WPARAM)i, (LPARAM)&buffer[0]);
        std::string text(&buffer[0]);
        // UTF-16 text read as bytes stops at the first zero high byte: "Disk" comes out as "D", 1
        // against a length of 4, and is converted. A one-letter entry gives the same text either
        // way.
        if ((LRESULT)text.size() != length) {
            char ansi[4096] = "";
            WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const WCHAR*>(&buffer[0]), -1, ansi, sizeof ansi,
                                nullptr, nullptr);
            text = ansi;
        }
        items.push_back(text);
    }
    return items;
}

bool ClickButton(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    if (!button) return false;
    DWORD_PTR result = 0;
    // The time limit keeps a click that opens a modal box from blocking for ever. The outcome is
    // not looked at: true says only that the button exists.
    SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 10000, &result);
    return true;
}

bool PostClick(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    return button && PostMessageA(button, BM_CLICK, 0, 0);
}

DWORD FindProcessByName(const std::string& fileName)
{
    DWORD found = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32 entry;
    // Process32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    if (Process32First(snapshot, &entry)) {
        do {
            std::string exe = entry.szExeFile;
            // Some systems give the bare name, others the full path.
            if (lstrcmpiA(exe.c_str(), fileName.c_str()) == 0 || EndsWithIgnoringCase(exe, "\\" + fileName))
                found = entry.th32ProcessID;
        } while (!found && Process32Next(snapshot, &entry));
    }
    CloseHandle(snapshot);
    return found;
}

bool WaitForProcessEnd(HANDLE process, DWORD timeoutMs)
{
    return process && WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
}

}  // namespace testutil
