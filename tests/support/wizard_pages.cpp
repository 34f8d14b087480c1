/*
 * Recognises the pages of a running setup by their texts and clicks through them. WizardTexts
 * gives each known page a distinct marker text, and PageName compares a dialog's title or text
 * with those markers, so setup must be running with the same texts that are passed here.
 * DriveWizard loops over NextPage, follows the caller's steps while the pages match them, then
 * leaves the remaining pages by LeavePage, and returns the names of the pages seen.
 */
#include "wizard_pages.h"

#include <string.h>

#include "gui_driver.h"
#include "setup_added_strings.h"

namespace testutil {

namespace {

// Ties a marker text to the page name that tests use. Values must differ among entries of the same
// kind, since PageName returns the first match.
struct PageText {
    const char* name;     // string table name of the text that marks the page
    const char* value;    // its text in WizardTexts
    const char* page;
    bool byTitle;         // the text is the window title (else the text control 1004)
};

// Message dialogs share the caption szInformation and differ by their text; the larger
// pages have titles of their own.
const PageText kPages[] = {
    {"szWelcome", "Welcome page text", "welcome", false},
    {"szDirectXError", "DirectX warning text", "directx", false},
    {"szAskToQuit", "Ask to quit text", "asktoquit", false},
    {"szExitSetup", "Exit page text", "exit", false},
    {"szFinish", "Finish page text", "finish", false},
    {"szNotEnoughSpace", "Disk space text", "diskspace", false},
    {"szBadLocation", "Bad location text", "badlocation", false},
    {"szChooseFolderTitle", "Destination page title", "destination", true},
    {"szSysReqTitle", "System requirements title", "sysreq", true},
    {"szEregTitle", "Registration page title", "ereg", true},
    {"szCopyTitle", "Copy page title", "copy", true},
    {"szFolderHasFiles", "Folder has files text", "folderhasfiles", false},
};

const char kInformation[] = "Setup information caption";

// The text setup shows for the name: the table's, or for a name a table may lack, setup's own.
std::string TextOf(const SetupTexts& texts, const char* name)
{
    // The map comes first, then the English text of SetupAddedStrings; a name in neither gives an
    // empty string, which PageName skips.
    auto found = texts.find(name);
    if (found != texts.end()) return found->second;
    for (const AddedString& added : SetupAddedStrings)
        if (strcmp(added.name, name) == 0) return added.english;
    return std::string();
}

// The part of a formatted text before its first conversion.
std::string FixedStart(const std::string& format)
{
    // "Game swap space text %d.%d %s" gives "Game swap space text "; a text without a conversion
    // is returned whole, because find then yields npos.
    return format.substr(0, format.find('%'));
}

bool StartsWith(const std::string& text, const std::string& start)
{
    // An empty start would match every text, so it is refused.
    return !start.empty() && text.compare(0, start.size(), start) == 0;
}

}  // namespace

SetupTexts WizardTexts(const SetupTexts& overrides)
{
    SetupTexts chosen = {
        {"szInformation", kInformation}, {"szOK", "OK label"}, {"szCancel", "Cancel label"}, {"szYes", "Yes label"},
        {"szNo", "No label"}, {"szContinue", "Continue label"}, {"szBack", "Back label"}, {"szIgnore", "Ignore label"},
        {"szRegNow", "Register now label"}, {"szRegLater", "Register later label"}, {"szContest", "Contest label"},
        {"szProblem", "Problems found text"}, {"szOSError", "OS error text"}, {"szCPUError", "CPU error text"},
        {"szRAMError", "RAM error text"}, {"szVRAMError", "VRAM error text"}, {"szCPUSpeedReq", "90"},
        {"szRAMReq", "16"}, {"szDLG_xPercent", "50"}, {"szDLG_yPercent", "50"}, {"szAppName", "Flow Game"},
        {"szCompanyName", "Flow Company"}, {"szFontName", "MS Sans Serif"}, {"szFontHeight", "13"},
        {"szFontWidth", "0"}, {"szBkColor", "0,0,128"}, {"szBMP", "main.bmp"}, {"szEregBMP", "ereg.bmp"},
        {"szGameSwapSpaceWarning", "Game swap space text %d.%d %s"},
        {"szTempSwapSpaceWarning", "Temporary swap space text %d.%d %s"},
    };
    // Later assignments win: page markers replace the defaults above, and the overrides replace
    // both. AllSetupTexts then fills the names still unset.
    for (const PageText& p : kPages) chosen[p.name] = p.value;
    for (const auto& entry : overrides) chosen[entry.first] = entry.second;
    return AllSetupTexts(chosen);
}

const SetupTexts& DefaultPageTexts()
{
    // Built at the first call and shared by later ones, so the reference stays valid.
    static const SetupTexts texts = WizardTexts();
    return texts;
}

std::string PageName(HWND dialog, const SetupTexts& texts)
{
    std::string title = WindowText(dialog);
    // Tested before the titles, so a system message box is reported as such even when its caption
    // equals a page's.
    if (GetDlgItem(dialog, MESSAGE_BOX_TEXT_ID)) return "messagebox";
    std::string text = ItemText(dialog, 1004);
    bool message = title == TextOf(texts, "szInformation");
    for (const PageText& p : kPages) {
        std::string marker = TextOf(texts, p.name);
        if (marker.empty()) continue;   // a table without the name (an older one)
        if (p.byTitle ? title == marker : message && text == marker) return p.page;
    }
    // Setup fills numbers into these texts, so only the part before the first conversion can be
    // compared.
    if (message && (StartsWith(text, FixedStart(TextOf(texts, "szGameSwapSpaceWarning"))) ||
                    StartsWith(text, FixedStart(TextOf(texts, "szTempSwapSpaceWarning")))))
        return "swapspace";
    return "other: " + title;
}

std::string NextPage(DWORD processId, HANDLE ended, HWND* dialog, DWORD timeoutMs, const SetupTexts& texts)
{
    DWORD start = GetTickCount();
    for (;;) {
        std::vector<HWND> dialogs = DialogsOf(processId);
        if (!dialogs.empty()) {
            // A page may still be filling in its texts right after it appeared.
            Sleep(50);
            // The dialog may have closed during the pause; the loop then looks again instead of
            // naming a dead window.
            if (IsWindowVisible(dialogs[0])) {
                if (dialog) *dialog = dialogs[0];
                return PageName(dialogs[0], texts);
            }
            continue;
        }
        // Reached only when no dialog is open, so an open page is reported before the end. A null
        // handle skips this check, and *dialog is left unset for "end" and "timeout".
        if (ended && WaitForSingleObject(ended, 0) == WAIT_OBJECT_0) return "end";
        if (GetTickCount() - start >= timeoutMs) return "timeout";
        Sleep(10);
    }
}

bool PressAndWait(HWND dialog, int id)
{
    // Waiting until the dialog is gone keeps the next NextPage from reporting the same page twice.
    // A failed click returns at once.
    return ClickButton(dialog, id) && WaitUntilGone(dialog);
}

}  // namespace testutil

namespace testutil {

namespace {

bool IsOneOf(const char* pages, const std::string& page)
{
    // The bars at both ends make whole names match: "exit|finish" becomes "|exit|finish|", which
    // contains "|finish|" but not "|fin|".
    std::string names = std::string("|") + pages + "|";
    return names.find("|" + page + "|") != std::string::npos;
}

// The shortest way out of a page; false when the page is not one the drive knows.
bool LeavePage(const std::string& page, HWND dialog)
{
    if (page == "asktoquit" || page == "exit" || page == "finish" || page == "diskspace" || page == "badlocation" ||
        page == "swapspace")
        return PressAndWait(dialog, 1018);
    if (page == "welcome" || page == "directx") return PressAndWait(dialog, 1019);
    if (page == "destination" || page == "sysreq") return PressAndWait(dialog, 1009);
    if (page == "ereg") return PressAndWait(dialog, 1007);
    // No button is pressed; the page gets up to two minutes to close by itself.
    if (page == "copy") return WaitUntilGone(dialog, 120000);
    // Cancel is tried when pressing OK fails or does not close the box.
    if (page == "messagebox") return PressAndWait(dialog, IDOK) || PressAndWait(dialog, IDCANCEL);
    // Another message dialog of setup: its first button.
    return GetDlgItem(dialog, 1018) && PressAndWait(dialog, 1018);
}

}  // namespace

std::vector<std::string> DriveWizard(DWORD processId, HANDLE ended, const std::vector<WizardStep>& steps)
{
    std::vector<std::string> seen;
    size_t next = 0;
    bool onPlan = true;
    // The limit ends a run in which dialogs keep coming back.
    for (int pages = 0; pages < 40; ++pages) {
        HWND dialog = nullptr;
        std::string page = NextPage(processId, ended, &dialog);
        seen.push_back(page);
        if (page == "end" || page == "timeout") return seen;
        // One mismatch ends the plan for good. With steps for welcome and destination and the
        // pages welcome, sysreq, destination, only welcome follows its step; LeavePage handles the
        // other two. Pages after the last step are left the same way.
        if (onPlan && next < steps.size() && IsOneOf(steps[next].pages, page)) {
            const WizardStep& step = steps[next++];
            // A press takes precedence over act. The step is used up either way, so a page that
            // stays open is compared with the next step.
            if (step.press) PressAndWait(dialog, step.press);
            else if (step.act) step.act(dialog);
            continue;
        }
        onPlan = false;
        if (!LeavePage(page, dialog)) break;
    }
    // Reached when a page could not be left or the limit ran out, so the list always ends in "end"
    // or "timeout".
    seen.push_back("timeout");
    return seen;
}

}  // namespace testutil
