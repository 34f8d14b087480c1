#include "prepared_page.h"

#include "wizard_state.h"
#include "runtime/text.h"

namespace {

struct PreparedPage {
    const char* templateName = nullptr;   // asked for, or made
    DLGPROC procedure = nullptr;
    HWND window = nullptr;                // null until made
    bool ended = false;
    INT_PTR result = 0;
};

PreparedPage g_page;

bool IsPrepared(const char* templateName)
{
    return g_page.window && CompareText(g_page.templateName, templateName) == 0;
}

void Forget() { g_page = PreparedPage(); }

// The loop DialogBoxParam runs, for a dialog made beforehand: the dialog's keys, the owner
// told when the queue is empty, a quit request kept for the loop that owns it.
void RunModalLoop(HWND page, HWND owner)
{
    MSG message;
    while (!g_page.ended && IsWindow(page)) {
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (owner) SendMessageA(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, (LPARAM)page);
            if (GetMessageA(&message, nullptr, 0, 0) == -1) return;
        }
        if (message.message == WM_QUIT) {
            PostQuitMessage((int)message.wParam);
            return;
        }
        if (!IsDialogMessageA(page, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

}  // namespace

void PreparePage(const char* templateName, DLGPROC procedure)
{
    if (g_page.window) return;
    g_page.templateName = templateName;
    g_page.procedure = procedure;
}

void OnPageIdle(HWND owner, HWND pageOnScreen)
{
    if (g_page.window || !g_page.templateName) return;
    if (pageOnScreen) UpdateWindow(pageOnScreen);
    g_page.window = CreateDialogParamA(g_hInstance, g_page.templateName, owner, g_page.procedure, kPageMadeAhead);
    if (!g_page.window) Forget();
}

bool ShowPreparedPage(const char* templateName)
{
    if (!IsPrepared(templateName)) return false;
    if (IsWindowVisible(g_page.window)) return true;
    SendMessageA(g_page.window, WM_PAGE_SHOWING, 0, 0);
    ShowWindow(g_page.window, SW_SHOWNORMAL);
    UpdateWindow(g_page.window);
    return true;
}

INT_PTR RunPageModally(const char* templateName, DLGPROC procedure, HWND owner)
{
    if (!IsPrepared(templateName)) {
        DiscardPreparedPage();   // none made, or not this page
        return DialogBoxParamA(g_hInstance, templateName, owner, procedure, 0);
    }
    HWND page = g_page.window;
    HWND pageOwner = GetWindow(page, GW_OWNER);
    if (pageOwner) EnableWindow(pageOwner, FALSE);
    ShowPreparedPage(templateName);
    RunModalLoop(page, pageOwner);
    // A page destroyed from outside ends as DialogBoxParamA's would: 0.
    INT_PTR result = g_page.ended ? g_page.result : 0;
    if (pageOwner) EnableWindow(pageOwner, TRUE);
    if (IsWindow(page)) DestroyWindow(page);
    Forget();
    return result;
}

void EndPage(HWND page, INT_PTR result)
{
    if (page == g_page.window) {
        g_page.ended = true;
        g_page.result = result;
        // Its owner gets its input back first, as DialogBoxParamA's owner does, so that the
        // activation can go to it as the page goes.
        HWND owner = GetWindow(page, GW_OWNER);
        if (owner) EnableWindow(owner, TRUE);
    }
    // For the prepared page too: it hides the page, and the activation goes to the owner.
    EndDialog(page, result);
}

void DiscardPreparedPage()
{
    if (g_page.window) DestroyWindow(g_page.window);
    Forget();
}
