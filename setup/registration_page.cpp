/*
 * Runs the registration page's dialog and opens documents through the shell. Back and the two
 * registration buttons end the page with their own identifier, and the page loop acts on that
 * result, for example by starting the registration program. The contest button is different: it
 * opens its document and leaves the page up.
 */
#include "registration_page.h"

#include <shellapi.h>

#include "message_dialog.h"
#include "paths.h"
#include "close_request.h"
#include "setup_ids.h"
#include "setup_strings.h"
#include "runtime/memory.h"

namespace {

INT_PTR InitPage(HWND dialog)
{
    PlacePage(dialog);
    SetWindowTextA(dialog, szEregTitle);
    SetDlgItemTextA(dialog, IDC_REGISTER_NOW, szRegNow);
    SetDlgItemTextA(dialog, IDC_REGISTER_LATER, szRegLater);
    SetDlgItemTextA(dialog, IDC_BACK, szBack);
    SetDlgItemTextA(dialog, IDC_CONTEST, szContest);
    static const int fontIds[] = {IDC_REGISTER_NOW, IDC_REGISTER_LATER, IDC_BACK, IDC_CONTEST};
    SetControlsFont(dialog, fontIds, 4);
    return TRUE;   // the system focuses the default button
}

}  // namespace

INT_PTR CALLBACK RegistrationPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: return InitPage(dialog);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_REGISTER_NOW:
        case IDC_REGISTER_LATER:
        case IDC_BACK: EndDialog(dialog, LOWORD(wParam)); return TRUE;
        case IDC_CONTEST: {
            // Nobody waits for the program that shows the document.
            HANDLE process = OpenDocument("contest.url");
            if (process) CloseHandle(process);
            return TRUE;
        }
        }
        return FALSE;
    case WM_CLOSE:
    case WM_SETUP_CLOSE:
        // The page has no Cancel of its own: a close asks the quit question (the page loop
        // comes back here on No).
        EndDialog(dialog, IDC_CANCEL);
        return TRUE;
    }
    return FALSE;
}

HANDLE OpenDocument(const char* name)
{
    if (!name) return nullptr;
    char folder[MAX_PATH];
    const char* file = name;
    const char* last = FindLastSeparator(name);
    if (last) {
        // The separator stays with the folder, so that a drive root remains a root: "D:\a.url"
        // splits into "D:\" (3 bytes) and "a.url".
        size_t length = (size_t)(last + 1 - name);
        if (length >= sizeof folder) return nullptr;
        CopyBytes(folder, name, length);
        folder[length] = 0;
        file = last + 1;
    } else {
        DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
        // An empty folder marks a current directory that could not be read whole; the shell is
        // then given a null directory below.
        if (length == 0 || length >= sizeof folder) folder[0] = 0;
    }
    SHELLEXECUTEINFOA info;
    FillBytes(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    // The first flag makes the shell report hProcess, which the caller then owns and must close;
    // without it there would be no handle to return.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_DDEWAIT;
    info.lpFile = file;
    info.lpDirectory = folder[0] ? folder : nullptr;
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&info)) return nullptr;
    return info.hProcess;
}
