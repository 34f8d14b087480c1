/*
 * Starts a medium's setup.exe and answers its pages one by one until the process ends, collecting
 * the pages, messages and exit code in a SetupResult. MediumIn has to come first: pages are
 * recognised by the texts of the medium's table, and the paths in GamePlaces are built from the
 * same table. RunSetup is the loop that names a page, records it and presses its button. For a
 * quit it hands over to CatchCopyPage and QuitCopy, which append to the same page list, and then
 * resumes to meet whatever page follows.
 */
#include "setup_drive.h"

#include <doctest/doctest.h>

#include "gui_driver.h"
#include "shell_links.h"
#include "test_util.h"
#include "wizard_pages.h"

namespace {

// Controls of setup's pages.
enum {
    // FIRST_BUTTON goes on from any page that only needs confirming and is Yes on the quit
    // question, where SECOND_BUTTON is No.
    FIRST_BUTTON = 1018, SECOND_BUTTON = 1019, MESSAGE_TEXT = 1004, DEST_INSTALL = 1002, DEST_CHOOSE = 1003,
    DEST_PATH = 1006, PAGE_CANCEL = 1009, SYSREQ_IGNORE = 1013, REGISTER_LATER = 1007, BROWSE_EDIT = 1025
};

const char kBrowserTitle[] = "Choose Destination";
const DWORD kCopyLimitMs = 120000;

std::string ProgramFilesDir()
{
    // Passing through c_str() cuts the value at its first NUL, so a terminator stored with the
    // registry data cannot end up in the middle of a path built from it.
    return testutil::RegGet(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir").c_str();
}

// The visible dialog of the process that is the named page, or null.
HWND FindPage(DWORD processId, const testutil::SetupTexts& texts, const std::string& page)
{
    for (HWND d : testutil::DialogsOf(processId))
        if (testutil::PageName(d, texts) == page) return d;
    return nullptr;
}

// Looks at least once, even with a timeout of 0, and returns null when the time is up.
HWND WaitForPage(DWORD processId, const testutil::SetupTexts& texts, const std::string& page, DWORD timeoutMs)
{
    // The unsigned difference stays right when the tick count wraps to 0: a start of 0xFFFFFFF0
    // and a present count of 0x10 give 32 ms.
    DWORD start = GetTickCount();
    do {
        if (HWND d = FindPage(processId, texts, page)) return d;
        Sleep(2);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

// Choose Folder: the folder typed into the browser and OK; true once the page shows it.
bool ChooseFolder(DWORD processId, HWND page, const std::string& folder)
{
    testutil::PostClick(page, DEST_CHOOSE);
    HWND browser = testutil::WaitForDialog(processId, kBrowserTitle, 10000);
    if (!browser) return false;
    SetDlgItemTextA(browser, BROWSE_EDIT, folder.c_str());
    testutil::PostClick(browser, IDOK);
    if (!testutil::WaitUntilGone(browser)) return false;
    DWORD start = GetTickCount();
    // The browser being gone does not yet mean that the page has taken the folder over, so the
    // page's own text is polled for up to ten seconds. Case is ignored, as in Windows paths.
    while (lstrcmpiA(testutil::ItemText(page, DEST_PATH).c_str(), folder.c_str()) != 0) {
        if (GetTickCount() - start > 10000) return false;
        Sleep(10);
    }
    return true;
}

// The copy page, caught the moment it has its title (a copy from a mounted folder takes well
// under a second): the system requirements page before it is left as a player leaves it.
HWND CatchCopyPage(DWORD processId, HANDLE process, const Medium& medium, SetupResult* result)
{
    // Gives up after 30 seconds or as soon as setup has ended. The copy page is returned without
    // being recorded; QuitCopy does that.
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 30000 && WaitForSingleObject(process, 0) != WAIT_OBJECT_0) {
        for (HWND d : testutil::DialogsOf(processId)) {
            std::string page = testutil::PageName(d, medium.texts);
            if (page == "copy") return d;
            // The same dialog can still be open at the next poll, so a page that is already the
            // last one recorded is neither recorded nor answered again.
            if (page == "folderhasfiles" && (result->pages.empty() || result->pages.back() != page)) {
                // A folder that holds another installation's files: the player goes on.
                result->pages.push_back(page);
                testutil::PressAndWait(d, FIRST_BUTTON);
            }
            if (page == "sysreq" && (result->pages.empty() || result->pages.back() != "sysreq")) {
                result->pages.push_back(page);
                if (!testutil::WaitUntilGone(d, 500)) testutil::PressAndWait(d, SYSREQ_IGNORE);
            }
        }
        Sleep(1);
    }
    return nullptr;
}

// Waits (up to the copy's limit) until the choice's moment to press Cancel has come.
bool MomentToAsk(const SetupChoices& choices, HANDLE process)
{
    DWORD start = GetTickCount();
    // Without an askWhen the moment has come at once. If setup ends while this waits, there is no
    // copy left to interrupt and the answer is false.
    while (choices.askWhen && !choices.askWhen()) {
        if (GetTickCount() - start > kCopyLimitMs || WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return false;
        Sleep(1);
    }
    return true;
}

// Cancel on the copy page, and Yes (or No) to the question while the copy holds still.
bool QuitCopy(DWORD processId, HANDLE process, HWND copyPage, const Medium& medium, const SetupChoices& choices,
              SetupResult* result)
{
    result->pages.push_back("copy");
    if (!MomentToAsk(choices, process)) return false;
    testutil::PostClick(copyPage, PAGE_CANCEL);
    HWND question = WaitForPage(processId, medium.texts, "asktoquit", 10000);
    if (!question) return false;
    result->pages.push_back("asktoquit");
    // Runs between the question's appearance and its answer, so a test can look at the half-made
    // installation here, before Yes makes setup undo it.
    if (choices.whileQuitAsked) choices.whileQuitAsked();
    return testutil::PressAndWait(question, choices.goOnAfterAsking ? SECOND_BUTTON : FIRST_BUTTON);
}

}  // namespace

std::string Medium::Text(const char* name) const
{
    // A missing name ends the test case here instead of yielding an empty text, which would
    // quietly produce a wrong path or shortcut name.
    auto found = texts.find(name);
    REQUIRE_MESSAGE(found != texts.end(), "the medium's table has no " << name);
    return found->second;
}

Medium MediumIn(char drive)
{
    Medium medium;
    // The root has no trailing backslash: 'D' gives "D:", and whoever uses it adds the separator,
    // as in "D:\strings.dat".
    medium.root = std::string(1, drive) + ":";
    medium.texts = testutil::ReadSetupTable(medium.root + "\\strings.dat");
    REQUIRE_MESSAGE(medium.texts.count("szAppName"), "no setup table on drive " << drive);
    return medium;
}

// Leaves company empty, because a freely chosen destination need not lie in a maker's folder;
// DefaultPlaces fills it in.
GamePlaces PlacesIn(const Medium& medium, const std::string& dest)
{
    GamePlaces p;
    p.dest = dest;
    p.uninstall = dest + "\\uninstall";
    p.log = p.uninstall + "\\" + medium.Text("szAppName") + ".log";
    p.launcher = p.uninstall + "\\Uninstall.exe";
    p.strings = p.uninstall + "\\strings.dat";
    p.group = testutil::ProgramsFolder() + "\\" + medium.Text("szProgramFolder");
    return p;
}

GamePlaces DefaultPlaces(const Medium& medium)
{
    GamePlaces p = PlacesIn(medium, ProgramFilesDir() + "\\" + medium.Text("szCompanyName") + "\\" + medium.Text("szAppName"));
    p.company = ProgramFilesDir() + "\\" + medium.Text("szCompanyName");
    return p;
}

bool SetupResult::ShownAs(const std::string& expected) const
{
    std::string shown = Shown();
    if (shown == expected) return true;
    std::string withoutCopy = expected;
    size_t copy = withoutCopy.find(", copy, ");
    if (copy == std::string::npos) return false;
    // Removes ", copy" (6 characters) and keeps the separator after it: "welcome, destination,
    // copy, finish" becomes "welcome, destination, finish". A copy page at the very start or end
    // of the expected list is not optional.
    withoutCopy.erase(copy, 6);
    return shown == withoutCopy;
}

std::string SetupResult::Shown() const
{
    std::string shown;
    for (const std::string& page : pages) {
        if (page == "sysreq") continue;
        shown += (shown.empty() ? "" : ", ") + page;
    }
    return shown;
}

SetupResult RunSetup(const Medium& medium, const SetupChoices& choices)
{
    SetupResult result;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::string line = "\"" + medium.root + "\\setup.exe\"";
    // CreateProcessA may write to its command line, so it gets the string's own buffer and not a
    // constant.
    REQUIRE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, "C:\\", &si, &pi));
    CloseHandle(pi.hThread);

    // An empty folder counts as already chosen, which keeps the default. Both flags outlive a
    // step, so a destination page shown again is neither given the folder nor quit a second time.
    bool chosen = choices.folder.empty(), quit = false;
    // The limit of 40 steps ends a run in which the same page keeps coming back.
    for (int step = 0; step < 40; ++step) {
        HWND d = nullptr;
        std::string page = testutil::NextPage(pi.dwProcessId, pi.hProcess, &d, 30000, medium.texts);
        if (page == "end" || page == "timeout") break;
        auto information = medium.texts.find("szInformation");
        // A dialog that is no known page is named "other: " and its caption. One captioned with
        // the table's szInformation is setup's message box, and its text is kept for the test.
        if (information != medium.texts.end() && page == "other: " + information->second) page = "message";
        // A copy page met in two steps running is recorded once; other pages are recorded at every
        // meeting.
        if (page != "copy" || result.pages.empty() || result.pages.back() != "copy") result.pages.push_back(page);
        if (page == "welcome" || page == "directx" || page == "finish" || page == "exit" || page == "folderhasfiles") {
            testutil::PressAndWait(d, FIRST_BUTTON);
        } else if (page == "message") {
            result.messages.push_back(testutil::ItemText(d, MESSAGE_TEXT));
            testutil::PressAndWait(d, FIRST_BUTTON);
        } else if (page == "ereg") {
            testutil::PressAndWait(d, REGISTER_LATER);
        } else if (page == "destination") {
            if (!chosen) chosen = ChooseFolder(pi.dwProcessId, d, choices.folder);
            if (!chosen) break;
            // Read before Install is pressed, since the page and its text are gone afterwards.
            result.destShown = testutil::ItemText(d, DEST_PATH);
            testutil::ClickButton(d, DEST_INSTALL);
            if (choices.quitDuringCopy && !quit) {
                quit = true;
                HWND copyPage = CatchCopyPage(pi.dwProcessId, pi.hProcess, medium, &result);
                if (!copyPage || !QuitCopy(pi.dwProcessId, pi.hProcess, copyPage, medium, choices, &result)) break;
                // The last page recorded is now "asktoquit", so a copy page still open at the next
                // step would be recorded a second time. The long limit also covers an answer of
                // No, after which the copy runs to its end.
                testutil::WaitUntilGone(copyPage, kCopyLimitMs);
            } else {
                testutil::WaitUntilGone(d);
            }
        } else if (page == "sysreq") {
            // A page whose checks all pass closes by itself; one with problems waits for Ignore.
            if (!testutil::WaitUntilGone(d, 500)) testutil::PressAndWait(d, SYSREQ_IGNORE);
        } else if (page == "copy") {
            testutil::WaitUntilGone(d, kCopyLimitMs);
        } else {
            break;   // a page no player of these games meets: the run is stopped below
        }
    }
    // Every way out of the loop leads here. Setup gets ten seconds to end by itself; if it has to
    // be stopped, ended stays false, and the exit code is then not one that setup chose.
    result.ended = WaitForSingleObject(pi.hProcess, 10000) == WAIT_OBJECT_0;
    if (!result.ended) TerminateProcess(pi.hProcess, 99);
    GetExitCodeProcess(pi.hProcess, &result.exitCode);
    CloseHandle(pi.hProcess);
    return result;
}
