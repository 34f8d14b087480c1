#include "remover_dialogs.h"

#include "remover_added_strings.h"

#include "remover_ids.h"
#include "remover_state.h"
#include "remover_strings.h"
#include "text_format.h"

namespace {

const size_t kDialogTextSize = 4096;
// Posted by the progress window to itself once it is shown.
const UINT WM_PROGRESS_UP = WM_APP + 1;

const char* OrEmpty(const char* text) { return text ? text : ""; }

void SetItemText(HWND dialog, int id, const char* text) { SetDlgItemTextA(dialog, id, OrEmpty(text)); }

void SetItemFormatted(HWND dialog, int id, const char* format, const char* name)
{
    static char buffer[kDialogTextSize];   // main thread only
    SetDlgItemTextA(dialog, id, FormatWithName(buffer, sizeof buffer, format, name));
}

// Fills a list box from a path set and lets it scroll sideways as far as the widest entry.
void FillList(HWND dialog, int id, const PathSet* set)
{
    HWND list = GetDlgItem(dialog, id);
    HDC dc = GetDC(list);
    HFONT font = (HFONT)SendMessageA(list, WM_GETFONT, 0, 0);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    int widest = 0;
    for (const PathSet* n = set; n; n = n->next) {
        SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)n->text);
        SIZE size;
        if (GetTextExtentPoint32A(dc, n->text, lstrlenA(n->text), &size) && size.cx > widest) widest = size.cx;
    }
    if (old) SelectObject(dc, old);
    ReleaseDC(list, dc);
    SendMessageA(list, LB_SETHORIZONTALEXTENT, widest + 8, 0);
}

// Set once the progress window is up or has failed to open; the main thread waits for it
// before it hides or closes the window. Null while no progress thread runs.
HANDLE g_progressUp = nullptr;

void SignalProgressUp()
{
    if (g_progressUp) SetEvent(g_progressUp);
}

void WaitForProgressUp()
{
    if (g_progressUp) WaitForSingleObject(g_progressUp, INFINITE);
}

void ShowProgressPhase(HWND dialog)
{
    SetDlgItemTextA(dialog, IDC_PROGRESS_TEXT, g_blinkShown ? g_progressText : "");
}

INT_PTR CALLBACK ProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowTextA(dialog, OrEmpty(szUninstallTitle));
        FormatWithName(g_progressText, sizeof g_progressText, szDeleting, g_programName);
        g_hwndProgress = dialog;
        if (g_undoDone) return TRUE;
        CenterOnScreen(dialog);
        SetDlgItemTextA(dialog, IDC_PROGRESS_TEXT, g_progressText);
        SetForegroundWindow(dialog);
        SetTimer(dialog, PROGRESS_TIMER, 200, nullptr);
        return TRUE;
    case WM_SHOWWINDOW:
        // The dialog loop shows the window once its queue first runs empty, whatever was done
        // to it before: only after that does hiding it last. While it is being shown, the
        // thread may handle what another thread sends it (a hide among them, which the rest of
        // the showing would undo), so the main thread is told only from the dialog loop, by a
        // message posted now and taken from the queue once the showing has ended.
        if (wParam) PostMessageA(dialog, WM_PROGRESS_UP, 0, 0);
        return FALSE;
    case WM_PROGRESS_UP:
        SignalProgressUp();
        return TRUE;
    case WM_TIMER:
        if (wParam == PROGRESS_TIMER && g_blinkEnabled) {
            g_blinkShown = !g_blinkShown;
            KillTimer(dialog, PROGRESS_TIMER);
            SetTimer(dialog, PROGRESS_TIMER, g_blinkShown ? 1000 : 500, nullptr);
            SetForegroundWindow(dialog);
            ShowProgressPhase(dialog);
        }
        return TRUE;
    case WM_CLOSE:
        KillTimer(dialog, PROGRESS_TIMER);
        EndDialog(dialog, 0);
        return TRUE;
    case WM_COMMAND:
        return TRUE;   // no buttons; Escape is ignored
    }
    return FALSE;
}

// Hides the Skip row and shortens the window so that it ends at the Skip button's lower edge.
void DropSkipRow(HWND dialog)
{
    HWND skip = GetDlgItem(dialog, IDC_RESTART_SKIP);
    ShowWindow(skip, SW_HIDE);
    ShowWindow(GetDlgItem(dialog, IDC_RESTART_SKIP_TEXT), SW_HIDE);
    RECT button, window;
    GetWindowRect(skip, &button);
    GetWindowRect(dialog, &window);
    SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, button.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK RestartProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowTextA(dialog, OrEmpty(szWarning));
        SetItemFormatted(dialog, IDC_RESTART_TEXT, szFilesInUse, g_programName);
        SetItemFormatted(dialog, IDC_RESTART_OPTIONS, szFilesInUseOptions, nullptr);
        SetItemFormatted(dialog, IDC_RESTART_CANCEL_TEXT, szCancelText, g_programName);
        SetItemText(dialog, IDC_RESTART_CANCEL, szCancel);
        SetItemText(dialog, IDC_RESTART_UNINSTALL_TEXT, szUninstallText);
        SetItemText(dialog, IDC_RESTART_UNINSTALL, szUninstall);
        if (szSkip && szSkipText) {
            SetItemFormatted(dialog, IDC_RESTART_SKIP_TEXT, szSkipText, g_programName);
            SetItemText(dialog, IDC_RESTART_SKIP, szSkip);
        } else {
            DropSkipRow(dialog);
        }
        CenterOnScreen(dialog);
        FillList(dialog, IDC_RESTART_LIST, g_inUseList);
        SetForegroundWindow(dialog);
        return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == IDC_RESTART_SKIP || id == IDC_RESTART_UNINSTALL || id == IDC_RESTART_CANCEL) EndDialog(dialog, id);
        return TRUE;
    }
    }
    return FALSE;
}

INT_PTR CALLBACK ErrorsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowTextA(dialog, OrEmpty(szInformation));
        SetItemFormatted(dialog, IDC_ERRORS_TEXT, szRemaining, g_programName);
        SetItemText(dialog, IDC_ERRORS_TEXT2, szRemaining2);
        SetItemText(dialog, IDC_ERRORS_OK, szOK);
        CenterOnScreen(dialog);
        FillList(dialog, IDC_ERRORS_LIST, g_errorList);
        SetForegroundWindow(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_ERRORS_OK) EndDialog(dialog, IDC_ERRORS_OK);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK RestartNowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        CenterOnScreen(dialog);
        SetItemFormatted(dialog, IDC_RESTARTNOW_TEXT, szRestartText, g_programName);
        SetItemText(dialog, IDC_RESTARTNOW_NOW, szRestartNow);
        SetItemText(dialog, IDC_RESTARTNOW_LATER, szRestartLater);
        return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == IDC_RESTARTNOW_NOW || id == IDC_RESTARTNOW_LATER) EndDialog(dialog, id);
        return TRUE;
    }
    }
    return FALSE;
}

struct DamagedChoice {
    int damaged;
    int afterRemoval;
};

void FillDamaged(HWND dialog, const DamagedChoice* choice)
{
    SetWindowTextA(dialog, OrEmpty(szWarning));
    SetItemFormatted(dialog, IDC_DAMAGED_TEXT, choice->damaged ? szLogDamaged : szLogForeign, g_programName);
    if (choice->afterRemoval) {
        SetItemText(dialog, IDC_DAMAGED_TEXT2, szLeftAlone);
        SetItemText(dialog, IDC_DAMAGED_GO_ON, szOK);
        ShowWindow(GetDlgItem(dialog, IDC_DAMAGED_CANCEL), SW_HIDE);
    } else {
        char count[16];
        wsprintfA(count, "%u", g_removableCount);
        SetItemFormatted(dialog, IDC_DAMAGED_TEXT2, szLogRemovable, count);
        SetItemText(dialog, IDC_DAMAGED_GO_ON, szUninstall);
        SetItemText(dialog, IDC_DAMAGED_CANCEL, szCancel);
    }
    FillList(dialog, IDC_DAMAGED_LIST, g_refusedList);
}

INT_PTR CALLBACK DamagedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        FillDamaged(dialog, (const DamagedChoice*)lParam);
        CenterOnScreen(dialog);
        SetForegroundWindow(dialog);
        return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == IDC_DAMAGED_GO_ON || (id == IDC_DAMAGED_CANCEL && IsWindowVisible((HWND)lParam))) EndDialog(dialog, id);
        return TRUE;
    }
    }
    return FALSE;
}

int Show(const char* templateName, DLGPROC procedure, LPARAM parameter = 0)
{
    return (int)DialogBoxParamA(GetModuleHandleA(nullptr), templateName, nullptr, procedure, parameter);
}

}  // namespace

void CenterOnScreen(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    int width = r.right - r.left, height = r.bottom - r.top;
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    MoveWindow(window, x, y, width, height, FALSE);
}

DWORD WINAPI ProgressThread(LPVOID)
{
#ifdef REMOVER_PROGRESS_START_DELAY_MS
    // Test builds only: a progress thread that comes late, after the detection or the whole
    // undo pass has ended.
    Sleep(REMOVER_PROGRESS_START_DELAY_MS);
#endif
    Show("PROGRESS", ProgressProc);
    SignalProgressUp();   // the window failed to open, or has closed: nobody waits in vain
    return 0;
}

void StartProgressWindow()
{
    g_progressUp = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, ProgressThread, nullptr, 0, nullptr);
    if (thread) {
        CloseHandle(thread);
    } else if (g_progressUp) {
        CloseHandle(g_progressUp);
        g_progressUp = nullptr;
    }
}

void HideProgressWindow()
{
    WaitForProgressUp();
    g_blinkEnabled = 0;
    HWND window = g_hwndProgress;
    if (window) ShowWindow(window, SW_HIDE);
}

void ShowProgressWindowAgain()
{
    g_blinkEnabled = 1;
    HWND window = g_hwndProgress;
    if (window) ShowWindow(window, SW_SHOW);
}

void CloseProgressWindow()
{
    // Once the undo is marked done, a window that opens only now shows nothing; it is closed
    // all the same as soon as it is up.
    g_undoDone = 1;
    WaitForProgressUp();
    HWND window = g_hwndProgress;
    if (window) SendMessageA(window, WM_CLOSE, 0, 0);
    g_blinkEnabled = 0;
}

int ShowRestartDialog() { return Show("RESTART", RestartProc); }
int ShowErrorsDialog() { return Show("ERRORS", ErrorsProc); }
int ShowRestartNowDialog() { return Show("RESTARTNOW", RestartNowProc); }

int ShowDamagedDialog(int damaged, int afterRemoval)
{
    DamagedChoice choice = {damaged, afterRemoval};
    return Show("DAMAGED", DamagedProc, (LPARAM)&choice);
}
