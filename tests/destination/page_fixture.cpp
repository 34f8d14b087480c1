/*
 * Runs the real destination page under a test's control, with known texts and a count whose result
 * the test picks. The page is a modal dialog on a thread of its own, which leaves the test's
 * thread free to find windows by title and click their buttons. UseTestStrings has to run before
 * OpenPage, since the dialog needs the instance, font and texts it sets. PageResult then waits for
 * that thread and hands back the value the dialog ended with.
 */
#include "page_fixture.h"

#include "destination_page.h"
#include "gui_driver.h"
#include "setup_strings.h"
#include "wizard_state.h"

// The page's counting run in these tests.
unsigned CountInstallBytes()
{
    ++pagetest::countCalls;
    // Lets a test tell a count made on its own thread from one made on another.
    pagetest::countThread = GetCurrentThreadId();
    return pagetest::countResult;
}

namespace pagetest {

unsigned countResult = 0;
int countCalls = 0;
DWORD countThread = 0;

const char* const kPageTitle = "Test Destination";
const char* const kInformation = "Test Information";
const char* const kBrowserTitle = "Choose Destination";

void UseTestStrings()
{
    g_hInstance = GetModuleHandleA(nullptr);
    if (!g_hFont) g_hFont = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    szChooseFolderTitle = const_cast<char*>(kPageTitle);
    szInformation = const_cast<char*>(kInformation);
    szDest1 = const_cast<char*>("Install into:");
    // Only the two %d are filled in; %s and %x must reach the screen as they are.
    szDest2 = const_cast<char*>("Needs %d.%d MB %s %x 100%%");
    szInstall = const_cast<char*>("Go");
    szChoose = const_cast<char*>("Pick");
    szBack = const_cast<char*>("Prev");
    szCancel = const_cast<char*>("Stop");
    szOK = const_cast<char*>("Okay");
    szNotEnoughSpace = const_cast<char*>("No room here");
    szBadLocation = const_cast<char*>("Bad place");
    szGameSwapSpace = const_cast<char*>("1048576");
    szTempSwapSpace = const_cast<char*>("  1048576 bytes");
    szGameSwapSpaceWarning = const_cast<char*>("Game %d.%d MB on %s");
    szTempSwapSpaceWarning = const_cast<char*>("Temp %d.%d MB on %s %s %d");
    szDLG_xPercent = const_cast<char*>("50");
    szDLG_yPercent = const_cast<char*>("50");
    SetTempFolder("C:\\gitest\\temp");
}

void SetTempFolder(const std::string& folder)
{
    // Windows looks at TMP before TEMP, so both are set to leave no older value in play.
    SetEnvironmentVariableA("TMP", folder.c_str());
    SetEnvironmentVariableA("TEMP", folder.c_str());
}

static INT_PTR RunPage(void*)
{
    return DialogBoxParamA(g_hInstance, "INSTALL_TO", nullptr, DestinationPageProc, 0);
}

Page OpenPage()
{
    Page page;
    page.thread = testutil::StartUiThread(RunPage, nullptr);
    page.window = testutil::WaitForDialog(GetCurrentProcessId(), kPageTitle);
    return page;
}

INT_PTR PageResult(Page& page)
{
    // DialogBoxParamA itself gives -1 when it fails, so -2 stays distinct as "the thread did not
    // finish".
    INT_PTR result = -2;
    if (!testutil::FinishUiThread(page.thread, &result)) return -2;
    return result;
}

HWND WaitForMessageDialog()
{
    return testutil::WaitForDialog(GetCurrentProcessId(), kInformation, 5000);
}

bool Answer(HWND dialog, int button)
{
    return dialog && testutil::PostClick(dialog, button) && testutil::WaitUntilGone(dialog, 5000);
}

}  // namespace pagetest
