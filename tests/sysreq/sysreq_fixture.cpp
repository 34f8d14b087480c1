/*
 * Prepares setup's globals and the test library's answers, then opens the system requirements page
 * and records what it shows. PrepareSetup has to run before OpenSysReq, which compares the
 * controls' fonts with g_hFont. Answers set through the environment stay until they are replaced,
 * so tests clear them afterwards.
 */
#include "sysreq_fixture.h"

#include "gui_driver.h"
#include "page_runner.h"
#include "sysreq_page.h"
#include "wizard_pages.h"
#include "wizard_state.h"

void SetLibraryAnswer(const LibraryAnswer& answer)
{
    // A null value removes the variable, which leaves that answer unset rather than empty.
    SetEnvironmentVariableA("GI_TEST_CPU_MHZ", answer.mhz);
    SetEnvironmentVariableA("GI_TEST_MEMORY", answer.memory);
    SetEnvironmentVariableA("GI_TEST_VIDEO_MEMORY", answer.video);
}

void PrepareSetup(const testutil::SetupTexts& overrides)
{
    g_hInstance = GetModuleHandleA(nullptr);
    // Created once and kept, so repeated calls hand out the same font handle.
    static HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Courier New");
    g_hFont = font;
    testutil::AssignSetupStrings(testutil::WizardTexts(overrides));
}

SysReqView OpenSysReq(int press)
{
    SysReqView view;
    // Taken outside the lambda so that it names the thread calling OpenSysReq, whichever thread
    // runs the lambda.
    DWORD pageThread = GetCurrentThreadId();
    view.result = testutil::RunPage("SYSREQ_DLG", SysReqPageProc,
        [&](HWND dialog) {
            view.title = testutil::WindowText(dialog);
            view.problem = testutil::ItemText(dialog, 1004);
            view.list = testutil::ItemText(dialog, 1005);
            view.back = testutil::ItemText(dialog, 1008);
            view.cancel = testutil::ItemText(dialog, 1009);
            view.ignore = testutil::ItemText(dialog, 1013);
            view.rect = testutil::WindowRect(dialog);
            view.dialogFont = true;
            for (int id : {1004, 1008, 1009, 1013})
                view.dialogFont = view.dialogFont && (HFONT)SendDlgItemMessageA(dialog, id, WM_GETFONT, 0, 0) == g_hFont;
            HFONT listFont = (HFONT)SendDlgItemMessageA(dialog, 1005, WM_GETFONT, 0, 0);
            view.listOwnFont = listFont != nullptr && listFont != g_hFont;
            HWND ignore = GetDlgItem(dialog, 1013);
            view.ignoreFocused = testutil::GetsFocus(pageThread, ignore);
            // Escape comes after the reading and before the final press, because it might close
            // the dialog; the pause gives it time to do so.
            testutil::PressKey(ignore, VK_ESCAPE);
            Sleep(300);
            view.escapeKept = IsWindowVisible(dialog) != 0;
            if (press) testutil::ClickButton(dialog, press);
            else testutil::PressKey(ignore, VK_RETURN);
        },
        &view.shown);
    return view;
}
