#include "page_loop.h"

#include <stdio.h>
#include <string.h>

#include "background_window.h"
#include "copy_page.h"
#include "destination_page.h"
#include "directx_version.h"
#include "install_outcome.h"
#include "install_worker.h"
#include "message_dialog.h"
#include "paths.h"
#include "process.h"
#include "registration_page.h"
#include "setup_dir.h"
#include "setup_ids.h"
#include "setup_strings.h"
#include "sysreq_page.h"
#include "wizard_state.h"

namespace {

const unsigned kDirectXNeeded = 1280;

// Finish, and that a restart completes the installation when a file in use was left for it.
void ShowFinishPage()
{
    char text[2048];
    ShowMessageDialog("FINISH_DLG", g_hwndMain, FinishText(text, sizeof text), szInformation, szOK, nullptr);
}

INT_PTR ShowPage(const char* templateName, DLGPROC procedure)
{
    return DialogBoxParamA(g_hInstance, templateName, g_hwndMain, procedure, 0);
}

// Runs "register.exe nobg" from the setup folder and waits for it to end.
void RunRegistrationProgram()
{
    char program[MAX_PATH + 16];
    size_t length = strlen(g_setupDir);
    bool root = length > 0 && g_setupDir[length - 1] == '\\';
    snprintf(program, sizeof program, root ? "%sregister.exe" : "%s\\register.exe", g_setupDir);
    HANDLE process = StartProgram(program, "nobg");
    if (process) {
        WaitForSingleObject(process, INFINITE);
        CloseHandle(process);
    }
    SetForegroundWindow(g_hwndMain);
}

int WelcomeState(int* returnState)
{
    if (ShowMessageDialog("WELCOME_DLG", g_hwndMain, szWelcome, szInformation, szOK, szCancel) == IDC_SECOND_BUTTON) {
        *returnState = SETUP_WELCOME;
        return SETUP_ASKTOQUIT;
    }
    return SETUP_DIRECTX;
}

int DirectXState(int registrationEnabled)
{
    if (GetDirectXVersion() < kDirectXNeeded &&
        ShowMessageDialog("DXVER_DLG", g_hwndMain, szDirectXError, szInformation, szContinue, szCancel) ==
            IDC_SECOND_BUTTON)
        return -1;   // the program ends at once, without the Exit page
    return registrationEnabled ? SETUP_EREG : SETUP_INSTALLTO;
}

int AskToQuitState(int returnState)
{
    g_quitAsked = 1;
    if (ShowMessageDialog("ASKTOQUIT_DLG", g_hwndMain, szAskToQuit, szInformation, szYes, szNo) == IDC_FIRST_BUTTON)
        return SETUP_EXIT;   // g_quitAsked stays set
    g_quitAsked = 0;
    return returnState;
}

int DestinationState(int registrationEnabled, int* returnState)
{
    switch (ShowPage("INSTALL_TO", DestinationPageProc)) {
    case IDC_BACK: return registrationEnabled ? SETUP_EREG : SETUP_WELCOME;
    case IDC_CANCEL: *returnState = SETUP_INSTALLTO; return SETUP_ASKTOQUIT;
    default: return SETUP_SYSREQ;
    }
}

int CopyState()
{
    StartThread(InstallWorker, nullptr);
    ShowPage("STATUS_DLG", CopyPageProc);
    // The main thread's decision counts, whatever the worker stored.
    return g_cancelled ? SETUP_EXIT : SETUP_FINISH;
}

int RegistrationState()
{
    SetMainPicture(g_hwndMain, g_pictureEreg, 1);
    INT_PTR result = ShowPage("EREG_DLG", RegistrationPageProc);
    if (result == IDC_REGISTER_NOW) RunRegistrationProgram();
    SetMainPicture(g_hwndMain, g_pictureMain, 1);
    return result == IDC_BACK ? SETUP_WELCOME : SETUP_INSTALLTO;
}

int SysReqState(int* returnState)
{
    switch (ShowPage("SYSREQ_DLG", SysReqPageProc)) {
    case IDC_BACK: return SETUP_INSTALLTO;
    case IDC_CANCEL: *returnState = SETUP_SYSREQ; return SETUP_ASKTOQUIT;
    case IDC_IGNORE: return SETUP_COPY;
    default: return SETUP_SYSREQ;
    }
}

}  // namespace

void RunPageLoop(int registrationEnabled)
{
    int returnState = g_setupState;
    while (g_setupState != SETUP_DONE) {
        int next = SETUP_DONE;
        switch (g_setupState) {
        case SETUP_WELCOME: next = WelcomeState(&returnState); break;
        case SETUP_DIRECTX: next = DirectXState(registrationEnabled); break;
        case SETUP_ASKTOQUIT: next = AskToQuitState(returnState); break;
        case SETUP_INSTALLTO: next = DestinationState(registrationEnabled, &returnState); break;
        case SETUP_COPY: next = CopyState(); break;
        case SETUP_EREG: next = RegistrationState(); break;
        case SETUP_SYSREQ: next = SysReqState(&returnState); break;
        case SETUP_EXIT:
            ShowMessageDialog("EXITSETUP_DLG", g_hwndMain, szExitSetup, szInformation, szOK, nullptr);
            break;
        case SETUP_FINISH:
            ShowFinishPage();
            break;
        default: break;
        }
        if (next < 0) return;
        g_setupState = next;
    }
}
