#include "message_dialog.h"

#include "close_request.h"
#include "runtime/text.h"
#include "setup_ids.h"
#include "setup_strings.h"
#include "setup_text.h"
#include "wizard_state.h"

namespace {

struct MessageDialogParams {
    const char* caption;
    const char* text;
    const char* firstButton;
    const char* secondButton;
    const char* templateName;
    void (*beforeFirstCloses)();
};

// Setup's close request (End Task on the background window) is the dialog's Cancel: its
// second button where it has one (Cancel, No, Back), else its only button. The quit question
// is what a close asks already, so it stays. A close sent to the dialog itself still closes
// nothing, as the close box does.
int CloseAnswer(HWND dialog)
{
    const MessageDialogParams* params = (const MessageDialogParams*)GetWindowLongPtrA(dialog, DWLP_USER);
    if (params && params->templateName && CompareText(params->templateName, "ASKTOQUIT_DLG") == 0) return 0;
    return GetDlgItem(dialog, IDC_SECOND_BUTTON) ? IDC_SECOND_BUTTON : IDC_FIRST_BUTTON;
}

INT_PTR CALLBACK MessageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        const MessageDialogParams* params = (const MessageDialogParams*)lParam;
        SetWindowLongPtrA(dialog, DWLP_USER, (LONG_PTR)params);
        PlacePage(dialog);
        SetWindowTextA(dialog, params->caption ? params->caption : "");
        static const int fontIds[] = {IDC_MESSAGE_TEXT, IDC_FIRST_BUTTON, IDC_SECOND_BUTTON};
        SetControlsFont(dialog, fontIds, 3);
        SetDlgItemTextA(dialog, IDC_MESSAGE_TEXT, params->text ? params->text : "");
        if (params->firstButton) SetDlgItemTextA(dialog, IDC_FIRST_BUTTON, params->firstButton);
        if (params->secondButton) SetDlgItemTextA(dialog, IDC_SECOND_BUTTON, params->secondButton);
        return TRUE;   // the system focuses the default button
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == IDC_FIRST_BUTTON || id == IDC_SECOND_BUTTON) {
            const MessageDialogParams* params = (const MessageDialogParams*)GetWindowLongPtrA(dialog, DWLP_USER);
            if (id == IDC_FIRST_BUTTON && params && params->beforeFirstCloses) params->beforeFirstCloses();
            EndDialog(dialog, id);
            return TRUE;
        }
        return FALSE;   // Escape and the close box (IDCANCEL) close nothing
    }
    case WM_SETUP_CLOSE: {
        int answer = CloseAnswer(dialog);
        if (answer) EndDialog(dialog, answer);
        return TRUE;
    }
    case WM_QUERYENDSESSION:
        return AnswerSessionEnd(dialog);
    }
    return FALSE;
}

}  // namespace

INT_PTR ShowMessageDialog(const char* templateName, HWND owner, const char* text, const char* caption,
                          const char* firstButton, const char* secondButton, void (*beforeFirstCloses)())
{
    MessageDialogParams params = {caption, text, firstButton, secondButton, templateName, beforeFirstCloses};
    return DialogBoxParamA(g_hInstance, templateName, owner, MessageDialogProc, (LPARAM)&params);
}

INT_PTR ShowMessageDialog(const char* templateName, HWND owner, const char* text, const char* caption,
                          const char* firstButton, const char* secondButton)
{
    return ShowMessageDialog(templateName, owner, text, caption, firstButton, secondButton, nullptr);
}

void PlaceDialog(HWND window, int xPercent, int yPercent)
{
    RECT desktop, own;
    GetWindowRect(GetDesktopWindow(), &desktop);
    GetWindowRect(window, &own);
    int w = own.right - own.left, h = own.bottom - own.top;
    // Worked in 64 bits: a percentage from the string table may be any int, and the clamps
    // below bring every result back onto the screen.
    long long x = desktop.left + (long long)(desktop.right - desktop.left - w) * xPercent / 100;
    long long y = desktop.top + (long long)(desktop.bottom - desktop.top - h) * yPercent / 100;
    // With a desktop 1920 wide and a window of 400 at 50 percent, x is 1520 * 50 / 100 = 760. A
    // window 2000 wide gives -40, which becomes 0 here, and its width is then cut to 1920.
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (w > desktop.right) w = desktop.right;
    if (h > desktop.bottom) h = desktop.bottom;
    // Tested after the width is cut, so that desktop.right - w cannot be negative.
    if (x + w > desktop.right) x = desktop.right - w;
    if (y + h > desktop.bottom) y = desktop.bottom - h;
    MoveWindow(window, (int)x, (int)y, w, h, TRUE);
}

void PlacePage(HWND window) { PlaceDialog(window, TextToInt(szDLG_xPercent), TextToInt(szDLG_yPercent)); }

void SetControlsFont(HWND dialog, const int* ids, int count)
{
    for (int i = 0; i < count; ++i) SendDlgItemMessageA(dialog, ids[i], WM_SETFONT, (WPARAM)g_hFont, FALSE);
}
