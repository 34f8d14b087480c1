#include "page_loop.h"

#include "background_window.h"
#include "close_request.h"
#include "copy_page.h"
#include "destination_page.h"
#include "early_count.h"
#include "early_measures.h"
#include "install_outcome.h"
#include "install_worker.h"
#include "message_dialog.h"
#include "paths.h"
#include "prepared_page.h"
#include "process.h"
#include "registration_page.h"
#include "setup_dir.h"
#include "setup_ids.h"
#include "setup_added_strings.h"
#include "setup_strings.h"
#include "sysreq_page.h"
#include "wizard_state.h"
#include "runtime/format.h"
#include "runtime/text.h"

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

// A page that could not be created (-1) or ended without a button of its own (0, a dialog
// destroyed from outside). Taken for any other result it would go on as "Install", or show
// the same page again at once, without end: setup ends through its Exit page instead.
bool NoAnswer(INT_PTR result)
{
    return result == -1 || result == 0;
}

// Runs "register.exe nobg" from the setup folder and waits for it to end.
void RunRegistrationProgram()
{
    char program[MAX_PATH + 16];
    size_t length = TextLength(g_setupDir);
    bool root = length > 0 && g_setupDir[length - 1] == '\\';
    FormatText(program, sizeof program, root ? "%sregister.exe" : "%s\\register.exe", g_setupDir);
    HANDLE process = StartProgram(program, "nobg");
    if (process) {
        // The wizard's windows keep answering meanwhile: a program that broadcasts a message
        // would otherwise hang until the registration has ended.
        WaitDispatching(process);
        CloseHandle(process);
    }
    SetForegroundWindow(g_hwndMain);
}

// At Welcome's OK, when nothing is left to wait for (the DirectX check passed, the count is
// in), the Destination page made meanwhile goes up before Welcome closes.
void ShowDestinationAhead()
{
    if (EarlyDirectXAtLeast(kDirectXNeeded) && EarlyCountReady()) ShowPreparedPage("INSTALL_TO");
}

int WelcomeState(int registrationEnabled, int* returnState)
{
    // Without the registration page the Destination page comes next (after the DirectX
    // check): it is made while the player reads Welcome.
    if (!registrationEnabled) PreparePage("INSTALL_TO", DestinationPageProc);
    INT_PTR result = ShowMessageDialog("WELCOME_DLG", g_hwndMain, szWelcome, szInformation, szOK, szCancel,
                                       registrationEnabled ? nullptr : ShowDestinationAhead);
    if (NoAnswer(result)) return SETUP_EXIT;
    if (result == IDC_SECOND_BUTTON) {
        *returnState = SETUP_WELCOME;
        return SETUP_ASKTOQUIT;
    }
    return SETUP_DIRECTX;
}

int DirectXState(int registrationEnabled)
{
    if (DirectXVersionForPage() < kDirectXNeeded) {
        INT_PTR result = ShowMessageDialog("DXVER_DLG", g_hwndMain, szDirectXError, szInformation, szContinue, szCancel);
        if (result == IDC_SECOND_BUTTON) return -1;   // the program ends at once, without the Exit page
        if (NoAnswer(result)) return SETUP_EXIT;
    }
    return registrationEnabled ? SETUP_EREG : SETUP_INSTALLTO;
}

int AskToQuitState(int returnState)
{
    g_quitAsked = 1;
    INT_PTR result = ShowMessageDialog("ASKTOQUIT_DLG", g_hwndMain, szAskToQuit, szInformation, szYes, szNo);
    if (result == IDC_FIRST_BUTTON || NoAnswer(result)) return SETUP_EXIT;   // g_quitAsked stays set
    g_quitAsked = 0;
    return returnState;
}

int DestinationState(int registrationEnabled, int* returnState)
{
    switch (RunPageModally("INSTALL_TO", DestinationPageProc, g_hwndMain)) {
    case IDC_BACK: return registrationEnabled ? SETUP_EREG : SETUP_WELCOME;
    case IDC_CANCEL: *returnState = SETUP_INSTALLTO; return SETUP_ASKTOQUIT;
    case IDC_INSTALL: return SETUP_SYSREQ;
    default: return SETUP_EXIT;   // no page, or no answer: never taken for Install
    }
}

// The copy page could not be opened, or ended without the worker's close request: the copy
// is abandoned as by a confirmed quit (unless the worker has finished already).
void AbandonCopy()
{
    int running = COPY_RUNNING;
    if (g_copyOutcome.compare_exchange_strong(running, COPY_QUITTING)) g_cancelled = 1;
    g_quitAsked = 0;
}

// Tells why the install log could not be made, over the background window.
void ShowLogFailure(int outcome)
{
    const char* text = outcome == COPY_LOG_DISK_FULL ? szLogDiskFull : szLogFolderError;
    ShowMessageDialog("BADLOCATION_DLG", g_hwndMain, text, szInformation, szOK, nullptr);
}

}  // namespace

// The worker runs on a thread of its own while the copy page is open; the state after it is
// the worker's own word on how it ended, read once the thread has ended. A log that could
// not be made left nothing behind, and the player chooses another folder.
int CopyState()
{
    g_copyOutcome = COPY_RUNNING;
    g_copyRunning = 1;
    DWORD id;
    HANDLE worker = CreateThread(nullptr, 0, InstallWorker, nullptr, 0, &id);
    if (!worker) {
        g_copyRunning = 0;
        return SETUP_EXIT;
    }
    bool closed = ShowPage("STATUS_DLG", CopyPageProc) == COPY_PAGE_CLOSED;
    if (!closed) AbandonCopy();
    WaitDispatching(worker);
    CloseHandle(worker);
    g_copyRunning = 0;

    int outcome = closed ? (int)g_copyEndedAs : (int)g_copyOutcome;
    g_copyOutcome = COPY_RUNNING;
    if (outcome == COPY_NO_LOG || outcome == COPY_LOG_DISK_FULL) {
        ShowLogFailure(outcome);
        return SETUP_INSTALLTO;
    }
    return outcome == COPY_FINISHED && !g_cancelled ? SETUP_FINISH : SETUP_EXIT;
}

namespace {

int RegistrationState(int* returnState)
{
    SetMainPicture(g_hwndMain, g_pictureEreg, 1);
    INT_PTR result = ShowPage("EREG_DLG", RegistrationPageProc);
    if (result == IDC_REGISTER_NOW) RunRegistrationProgram();
    SetMainPicture(g_hwndMain, g_pictureMain, 1);
    if (NoAnswer(result)) return SETUP_EXIT;
    if (result == IDC_CANCEL) {   // closed: the quit question, and on No this page again
        *returnState = SETUP_EREG;
        return SETUP_ASKTOQUIT;
    }
    return result == IDC_BACK ? SETUP_WELCOME : SETUP_INSTALLTO;
}

int SysReqState(int* returnState)
{
    switch (ShowSysReqPage(g_hwndMain)) {
    case IDC_BACK: return SETUP_INSTALLTO;
    case IDC_CANCEL: *returnState = SETUP_SYSREQ; return SETUP_ASKTOQUIT;
    case IDC_IGNORE: return SETUP_COPY;
    default: return SETUP_EXIT;   // no page, or no answer: shown again it would only fail again
    }
}

}  // namespace

void RunPageLoop(int registrationEnabled)
{
    int returnState = g_setupState;
    while (g_setupState != SETUP_DONE) {
        int next = SETUP_DONE;
        switch (g_setupState) {
        case SETUP_WELCOME: next = WelcomeState(registrationEnabled, &returnState); break;
        case SETUP_DIRECTX: next = DirectXState(registrationEnabled); break;
        case SETUP_ASKTOQUIT: next = AskToQuitState(returnState); break;
        case SETUP_INSTALLTO: next = DestinationState(registrationEnabled, &returnState); break;
        case SETUP_COPY: next = CopyState(); break;
        case SETUP_EREG: next = RegistrationState(&returnState); break;
        case SETUP_SYSREQ: next = SysReqState(&returnState); break;
        case SETUP_EXIT:
            ShowMessageDialog("EXITSETUP_DLG", g_hwndMain, szExitSetup, szInformation, szOK, nullptr);
            break;
        case SETUP_FINISH:
            ShowFinishPage();
            break;
        default: break;
        }
        if (next < 0) break;
        g_setupState = next;
    }
    DiscardPreparedPage();
}
