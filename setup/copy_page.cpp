#include "copy_page.h"

#include "close_request.h"
#include "install_outcome.h"
#include "message_dialog.h"
#include "setup_ids.h"
#include "setup_strings.h"
#include "wizard_state.h"
#include "runtime/format.h"

std::atomic<int> g_copyOutcome{COPY_RUNNING};
std::atomic<int> g_copyEndedAs{COPY_RUNNING};
int g_progressPercent;
int g_progressLast;
RECT g_progressRect;

namespace {

const COLORREF kUnfilledColour = 0xD4D4D4;
const COLORREF kFilledColour = 0x3232D4;

// The open page's own state (one page at a time, on the main thread).
HWND s_bar;
HBRUSH s_pageBrush, s_greyBrush, s_redBrush;
HGDIOBJ s_framePen, s_nullPen;
int s_asking;         // the quit question is open
int s_closePending;   // the worker's close request came while it was open
int s_closed;         // the page has ended

int ClampedPercent()
{
    if (g_progressPercent < 0) return 0;
    if (g_progressPercent > 100) return 100;
    return g_progressPercent;
}

// Draws the bar over control 1016: the black frame with the grey rest (whole) or only the
// inside (changed), the red part up to the fill edge, and the percentage in the middle.
void DrawBar(int whole)
{
    int percent = ClampedPercent();
    RECT r = g_progressRect;
    int edge = percent * (r.right - r.left) / 100;
    HDC dc = GetDC(s_bar);
    if (!dc) return;
    HGDIOBJ oldPen = SelectObject(dc, whole ? s_framePen : s_nullPen);
    HGDIOBJ oldBrush = SelectObject(dc, s_greyBrush);
    if (whole) Rectangle(dc, r.left, r.top, r.right, r.bottom);

    // The inside of the frame, filled exactly up to the edge and from there on.
    RECT filled = {r.left + 1, r.top + 1, edge < r.right - 1 ? edge : r.right - 1, r.bottom - 1};
    RECT rest = {edge > r.left + 1 ? edge : r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (percent != 0 && filled.right > filled.left) FillRect(dc, &filled, s_redBrush);
    if (!whole && percent != 100 && rest.right > rest.left) FillRect(dc, &rest, s_greyBrush);

    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SetBkMode(dc, TRANSPARENT);
    char text[16];
    FormatText(text, sizeof text, "%u%%", (unsigned)percent);
    DrawTextA(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ReleaseDC(s_bar, dc);
}

void OpenPage(HWND dialog)
{
    s_asking = 0;
    s_closePending = 0;
    s_closed = 0;
    PlacePage(dialog);
    SetWindowTextA(dialog, szCopyTitle);
    SetDlgItemTextA(dialog, IDC_COPYING, szCopying);
    SetDlgItemTextA(dialog, IDC_CANCEL, szCancel);
    static const int fontIds[] = {IDC_COPYING, IDC_CANCEL};
    SetControlsFont(dialog, fontIds, 2);
    s_bar = GetDlgItem(dialog, IDC_PROGRESS_BAR);
    GetClientRect(s_bar, &g_progressRect);
    g_progressPercent = 0;
    g_progressLast = 0;
    s_pageBrush = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
    s_greyBrush = CreateSolidBrush(kUnfilledColour);
    s_redBrush = CreateSolidBrush(kFilledColour);
    s_framePen = GetStockObject(BLACK_PEN);
    s_nullPen = GetStockObject(NULL_PEN);

    // Published first, then the worker's outcome read: a worker that has already ended (and
    // so found no page to close) is seen here, and the page closes itself.
    g_hwndStatus = dialog;
    if (CopyEnded(g_copyOutcome)) PostMessageA(dialog, WM_COPY_CLOSE, 0, 0);
}

// Why the installation could not be completed, over the background window; the Exit page follows.
void ShowCopyFailure()
{
    char text[1024];
    ShowMessageDialog("COPYFAILED_DLG", g_hwndMain, InstallFailureText(text, sizeof text), szInformation, szOK, nullptr);
}

// Ends the page once the worker has ended. A failure that undid or prevented the
// installation is told first, over the background window, with the page out of the way.
void ClosePage(HWND dialog)
{
    int outcome = g_copyOutcome;
    if (s_closed || !CopyEnded(outcome)) return;
    if (s_asking) {
        s_closePending = 1;
        return;
    }
    s_closed = 1;
    // A log that could not be made is told by the copy state, which goes back to the
    // destination page.
    if (outcome == COPY_DISK_FULL || outcome == COPY_FAILED) {
        g_setupState = SETUP_EXIT;
        g_cancelled = 1;
        ShowWindow(dialog, SW_HIDE);
        if (outcome == COPY_DISK_FULL)
            ShowMessageDialog("DISKSPACE_DLG", g_hwndMain, szInsufficientDiskSpace, szInformation, szOK, nullptr);
        else
            ShowCopyFailure();
    }
    g_hwndStatus = nullptr;
    g_copyEndedAs = outcome;
    g_copyOutcome = COPY_RUNNING;
    EndDialog(dialog, COPY_PAGE_CLOSED);
}

// Cancel: the quit question, while the copy holds still (the progress callback waits as long
// as g_quitAsked is set). Yes leaves the flag set so the worker rolls back; the page stays
// until the worker closes it.
void AskToQuit(HWND dialog)
{
    if (s_asking || s_closed) return;
    s_asking = 1;
    g_quitAsked = 1;
    INT_PTR answer = ShowMessageDialog("ASKTOQUIT_DLG", dialog, szAskToQuit, szInformation, szYes, szNo);
    s_asking = 0;
    // A Yes that comes after the worker has ended changes nothing: a finished game stays
    // installed, and the wizard says so.
    int running = COPY_RUNNING;
    if (answer == IDC_FIRST_BUTTON && g_copyOutcome.compare_exchange_strong(running, COPY_QUITTING)) {
        g_setupState = SETUP_EXIT;
        g_cancelled = 1;
    } else {
        g_quitAsked = 0;
    }
    if (s_closePending) ClosePage(dialog);
}

void ShowProgress(WPARAM fraction, LPARAM lParam)
{
    if (lParam == 0) {
        DrawBar(0);
        return;
    }
    int percent = (int)(((unsigned)fraction * 100u) >> 16);
    g_progressPercent = percent;
    if (percent == g_progressLast) return;
    g_progressLast = percent;
    DrawBar(0);
}

void Paint(HWND dialog)
{
    PAINTSTRUCT ps;
    BeginPaint(dialog, &ps);
    EndPaint(dialog, &ps);
    // The control paints itself first, then the bar goes over it.
    InvalidateRect(s_bar, nullptr, TRUE);
    UpdateWindow(s_bar);
    GetClientRect(s_bar, &g_progressRect);
    DrawBar(1);
}

}  // namespace

INT_PTR CALLBACK CopyPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OpenPage(dialog);
        return TRUE;   // the system sets the focus
    case WM_PAINT:
        Paint(dialog);
        return TRUE;
    case WM_COPY_PROGRESS:
        ShowProgress(wParam, lParam);
        return TRUE;
    case WM_CTLCOLORDLG:
        return (INT_PTR)s_pageBrush;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        SetBkMode((HDC)wParam, TRANSPARENT);
        return (INT_PTR)s_pageBrush;
    case WM_COMMAND:
        if (wParam == IDC_CANCEL) AskToQuit(dialog);
        return TRUE;
    case WM_CLOSE:
    case WM_SETUP_CLOSE:
        // The close box, End Task: the page's Cancel, the quit question.
        AskToQuit(dialog);
        return TRUE;
    case WM_QUERYENDSESSION:
        return AnswerSessionEnd(dialog);
    case WM_COPY_CLOSE:
        ClosePage(dialog);
        return TRUE;
    case WM_DESTROY:
        DeleteObject(s_greyBrush);
        DeleteObject(s_redBrush);
        s_greyBrush = s_redBrush = nullptr;
        return FALSE;
    }
    return FALSE;
}
