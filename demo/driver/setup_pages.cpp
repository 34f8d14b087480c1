/*
 * Identifies setup's dialogs from outside the process and waits for them to come and go.
 * WaitForPage polls for the topmost dialog and has SetupPageName classify it by control, caption
 * or text; WaitUntilLeft is the counterpart after a page has been acted on. The waits share no
 * state, so the caller passes in the window it has already dealt with. CopyBarPercent instead
 * measures pixels on the screen.
 */
#include "setup_pages.h"

#include <string.h>
#include <vector>
#include "setup_added_strings.h"
#include "gui_driver.h"
#include "screen_capture.h"

// The extern declaration in the header gives this array external linkage; a const at namespace
// scope would otherwise be private to this file.
const char kBrowserTitle[] = "Choose Destination";

namespace {

bool StartsWith(const std::string& text, const std::string& lead)
{
    // An empty lead would match any text, so it is refused.
    return !lead.empty() && text.compare(0, lead.size(), lead) == 0;
}

// setup's visible dialogs, topmost first.
std::vector<HWND> Dialogs(DWORD processId)
{
    return testutil::DialogsOf(processId);
}

// The text setup shows for the name: the table's, or setup's own for a name the table lacks.
std::string SetupText(const Texts& setup, const char* name)
{
    std::string text = TextOf(setup, name);
    if (!text.empty()) return text;
    for (const AddedString& added : SetupAddedStrings)
        if (strcmp(added.name, name) == 0) return added.english;
    return text;
}

}  // namespace

std::string SetupPageName(const Texts& setup, HWND dialog)
{
    // The message box is recognised by its text control before any caption is looked at, so its
    // title does not matter.
    if (GetDlgItem(dialog, testutil::MESSAGE_BOX_TEXT_ID)) return "messagebox";
    std::string title = testutil::WindowText(dialog);
    if (title == kBrowserTitle) return "browser";
    const struct {
        const char* name;
        const char* page;
    } byTitle[] = {
        {"szChooseFolderTitle", "destination"}, {"szSysReqTitle", "sysreq"}, {"szEregTitle", "ereg"},
        {"szCopyTitle", "copy"},
    };
    for (const auto& t : byTitle)
        if (title == TextOf(setup, t.name)) return t.page;
    // The remaining pages share the szInformation caption, so from here on only their text tells
    // them apart.
    if (title != TextOf(setup, "szInformation") || !GetDlgItem(dialog, FIRST_BUTTON)) return "other";

    std::string text = testutil::ItemText(dialog, PAGE_TEXT);
    const struct {
        const char* name;
        const char* page;
    } byText[] = {
        {"szWelcome", "welcome"}, {"szDirectXError", "directx"}, {"szAskToQuit", "asktoquit"},
        {"szExitSetup", "exit"}, {"szFinish", "finish"}, {"szNotEnoughSpace", "diskspace"},
        {"szBadLocation", "badlocation"}, {"szInsufficientDiskSpace", "diskfull"}, {"szLogFolderError", "nolog"},
        {"szLogDiskFull", "nolog"}, {"szFolderHasFiles", "folderhasfiles"},
    };
    for (const auto& t : byText)
        if (text == SetupText(setup, t.name)) return t.page;
    // The swap space warnings are matched by their beginning only, unlike the exact comparisons
    // above.
    if (StartsWith(text, FormatLead(TextOf(setup, "szGameSwapSpaceWarning")))) return "gameswap";
    if (StartsWith(text, FormatLead(TextOf(setup, "szTempSwapSpaceWarning")))) return "tempswap";
    return "other";
}

Page WaitForPage(const Texts& setup, DWORD processId, HANDLE process, HWND notThis, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        std::vector<HWND> dialogs = Dialogs(processId);
        if (!dialogs.empty() && dialogs[0] != notThis) {
            // A page may still be filling in its texts right after it appeared.
            Sleep(100);
            std::vector<HWND> again = Dialogs(processId);
            // The page counts only if the same dialog is still on top after the pause; otherwise
            // the loop looks again.
            if (!again.empty() && again[0] == dialogs[0]) {
                Page page;
                page.window = dialogs[0];
                page.name = SetupPageName(setup, dialogs[0]);
                return page;
            }
            continue;
        }
        // The process is checked only when no new dialog is found, so a page still showing is
        // reported before "end". With a null handle "end" is never returned.
        if (process && WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
            Page end;
            end.name = "end";
            return end;
        }
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms.
        if (GetTickCount() - start >= timeoutMs) {
            Page timeout;
            timeout.name = "timeout";
            return timeout;
        }
        Sleep(20);
    }
}

bool WaitUntilLeft(HWND window, DWORD processId, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (!IsWindow(window) || !IsWindowVisible(window)) return true;
        std::vector<HWND> dialogs = Dialogs(processId);
        // Having no dialog listed is not enough while the window is still visible; another one
        // must be on top.
        if (!dialogs.empty() && dialogs[0] != window) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(20);
    }
}

int CopyBarPercent(HWND copyPage)
{
    HWND bar = GetDlgItem(copyPage, COPY_BAR);
    if (!bar) return -1;
    RECT area = WindowArea(bar);
    // One row through the middle of the bar, inside its frame.
    int middle = (area.top + area.bottom) / 2;
    // One pixel is left out at either end: a bar from 50 to 252 gives a row from 51 to 251, 200
    // pixels wide.
    RECT row = {area.left + 1, middle, area.right - 1, middle + 1};
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    if (!CaptureScreenArea(row, &width, &height, &rgb) || width <= 0) return -1;
    // The filled part is red (212, 50, 50); the digits of the percentage in the middle are
    // black, so the fill is measured by its right end.
    int filledTo = 0;
    for (int x = 0; x < width; ++x) {
        const unsigned char* p = &rgb[(size_t)x * 3];
        if (p[0] > 180 && p[1] < 90 && p[2] < 90) filledTo = x + 1;
    }
    // The division rounds down. With the last red pixel at x = 49 in a row of 200, filledTo is 50
    // and the result 25; a row without red gives 0, not -1.
    return filledTo * 100 / width;
}
