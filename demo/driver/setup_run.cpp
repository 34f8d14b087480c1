/*
 * Drives one run of setup: starts the program, waits for its pages, clicks their buttons and
 * photographs the copy page while the copy runs. The caller sets the run's string table and shots,
 * then calls StartSetup first, because the other functions use the process handle and id it
 * stores. Pages come from NextPage or ExpectPage and go on to Press, WatchCopy or HoldCopy. These
 * note the page they are done with in run->left, which NextPage hands to WaitForPage on the
 * following call.
 */
#include "setup_run.h"

#include <vector>
#include "gui_driver.h"
#include "screen_capture.h"

SetupRun::~SetupRun()
{
    // The process structure starts zeroed, so a run that was never started closes nothing. The
    // wait with timeout 0 only asks whether setup has ended; a caller that returns early therefore
    // leaves no setup running behind it.
    if (process.hProcess) {
        if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
}

bool StartSetup(SetupRun* run, const std::string& setupExe, const Environment& extra)
{
    if (!StartProgram(setupExe, "", extra, &run->process))
        return Fail("%s could not be started (error %lu)", setupExe.c_str(), GetLastError());
    return true;
}

Page NextPage(SetupRun* run, DWORD timeoutMs)
{
    return WaitForPage(*run->setup, run->process.dwProcessId, run->process.hProcess, run->left, timeoutMs);
}

bool ExpectPage(SetupRun* run, const char* names, Page* page, DWORD timeoutMs)
{
    *page = NextPage(run, timeoutMs);
    // Bars around both the list and the name let only whole names match: "copy|diskfull" is
    // searched as "|copy|diskfull|", in which "|disk|" is not found. The caller's page is filled
    // in even when the match fails.
    std::string all = std::string("|") + names + "|";
    if (all.find("|" + page->name + "|") != std::string::npos) return true;
    std::string seen = page->name;
    if (page->window) seen += " \"" + testutil::WindowText(page->window) + "\"";
    return Fail("expected setup's page %s, but %s came", names, seen.c_str());
}

bool Press(SetupRun* run, const Page& page, int id, DWORD timeoutMs)
{
    if (!testutil::PostClick(page.window, id)) return Fail("the page %s has no button %d", page.name.c_str(), id);
    // Noted before the wait, so it is also set when the wait times out.
    run->left = page.window;
    if (!WaitUntilLeft(page.window, run->process.dwProcessId, timeoutMs))
        return Fail("the page %s stayed after its button %d was pressed", page.name.c_str(), id);
    return true;
}

bool WaitForSetupEnd(SetupRun* run, DWORD timeoutMs)
{
    if (WaitForSingleObject(run->process.hProcess, timeoutMs) == WAIT_OBJECT_0) return true;
    // The handles stay open here; the destructor closes them.
    TerminateProcess(run->process.hProcess, 1);
    return Fail("setup did not end within %lu s", timeoutMs / 1000);
}

namespace {

// The bar's share at which Cancel is pressed: the copy goes on for a moment before it holds.
const int kPressAt = 5;

bool MoveWindowTo(HWND window, int x, int y)
{
    // With SWP_NOSIZE the two zero sizes are ignored; the other flags leave the stacking order and
    // the active window alone.
    return SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != 0;
}

}  // namespace

bool WatchCopy(SetupRun* run, const Page& page, const std::string& shot, DWORD timeoutMs)
{
    int width = 0, height = 0, shownPercent = -1;
    std::vector<unsigned char> rgb;
    DWORD start = GetTickCount();
    while (IsWindow(page.window) && IsWindowVisible(page.window)) {
        // The unsigned subtraction stays right even when the tick count wraps round to 0 between
        // the two readings.
        if (GetTickCount() - start > timeoutMs) return Fail("the copy did not end within %lu s", timeoutMs / 1000);
        // Readings of 0 and 100 do not count as part-way, and -1 means no picture yet. Until a
        // reading from 1 to 99 is caught, each new picture replaces the last: after readings 0, 0
        // and 37 the one at 37 is kept, and the loop then only waits for the page to go.
        bool partWay = shownPercent > 0 && shownPercent < 100;
        if (!partWay) {
            int percent = CopyBarPercent(page.window);
            int w = 0, h = 0;
            std::vector<unsigned char> image;
            // The bar is read again after the capture. If it has moved meanwhile, the picture may
            // not show the percentage reported with it, so it is dropped.
            if (percent >= 0 && CaptureScreenArea(WindowArea(page.window), &w, &h, &image) &&
                CopyBarPercent(page.window) == percent) {
                width = w;
                height = h;
                rgb.swap(image);
                shownPercent = percent;
            }
        }
        Sleep(partWay ? 50 : 2);
    }
    run->left = page.window;
    if (rgb.empty()) {
        Say("(the copy was over before its page could be photographed)");
        return true;
    }
    Say("the copy page as photographed: its bar at %d%%", shownPercent);
    return SaveShot(run->shots, shot, width, height, rgb);
}

bool HoldCopy(SetupRun* run, const Page& page, const std::string& shot, const std::string& questionShot, bool quit,
              DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    bool asked = false;
    while (IsWindow(page.window) && IsWindowVisible(page.window)) {
        if (GetTickCount() - start > timeoutMs) return Fail("the copy did not end within %lu s", timeoutMs / 1000);
        // Once Cancel has been pressed, -1 keeps the block below from running a second time.
        int percent = asked ? -1 : CopyBarPercent(page.window);
        if (percent >= kPressAt) {
            asked = true;
            Say("pressing %s part-way through the copy (at %d%%)", TextOf(*run->setup, "szCancel").c_str(), percent);
            // Sent, not posted: the copy sends the page its progress all the time, and a
            // posted click would wait behind those until the copy has ended.
            SendNotifyMessageA(GetDlgItem(page.window, PAGE_CANCEL), BM_CLICK, 0, 0);
            Page question = NextPage(run, 10000);
            if (question.name != "asktoquit") return Fail("Cancel on the copy page brought %s", question.name.c_str());
            Say("the copy holds still while setup asks: \"%s\"",
                testutil::ItemText(question.window, PAGE_TEXT).c_str());
            // The question over the copy page it belongs to.
            RECT both;
            RECT pageArea = WindowArea(page.window), questionArea = WindowArea(question.window);
            UnionRect(&both, &pageArea, &questionArea);
            if (!questionShot.empty() && !ShootArea(run->shots, questionShot, question.window, both)) return false;
            RECT place = WindowArea(question.window);
            RECT screen = ScreenRect();
            // Only the height changes: a question 150 pixels high on a screen 600 high goes to y =
            // 450, its lower edge on the screen's.
            MoveWindowTo(question.window, place.left, screen.bottom - (place.bottom - place.top));
            // Read anew, since the copy may have moved on between the reading that triggered
            // Cancel and the hold.
            percent = CopyBarPercent(page.window);
            bool shotTaken = ShootWindow(run->shots, shot, page.window);
            Say("the copy page stands at %d%%", percent);
            // The question goes back to its place before the result of the shot is looked at, so a
            // failed shot does not leave it moved.
            MoveWindowTo(question.window, place.left, place.top);
            if (!shotTaken) return false;
            Say("answering %s: %s", TextOf(*run->setup, quit ? "szYes" : "szNo").c_str(),
                quit ? "setup removes what it has copied" : "the copy goes on");
            if (!Press(run, question, quit ? FIRST_BUTTON : SECOND_BUTTON)) return false;
            // Press has just noted the question here; the loop now waits for the copy page again,
            // which is noted once it has gone.
            run->left = nullptr;
        }
        Sleep(asked ? 50 : 2);
    }
    run->left = page.window;
    if (!asked) Say("(the copy ended before the bar could be caught part-way)");
    return true;
}
