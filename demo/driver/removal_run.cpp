/*
 * RunRemoval opens the uninstall entry, waits for the confirmation and then keeps looking through
 * the remover's dialogs until its process ends. OtherDialogs finds the windows, RemoverWindowName
 * tells which one each is, and that name decides the answer. The names and file lists go into
 * RemovalSeen, the pictures into Shots. Each dialog is read and photographed before it is
 * answered, because the answer closes it.
 */
#include "removal_run.h"

#include "gui_driver.h"
#include "screen_capture.h"

namespace {

bool HasText(HWND window, int id)
{
    return !testutil::ItemText(window, id).empty();
}

bool IsMessageBox(HWND window)
{
    return GetDlgItem(window, testutil::MESSAGE_BOX_TEXT_ID) != nullptr;
}

// The visible dialogs of every process but this one, topmost first.
std::vector<HWND> OtherDialogs(DWORD onlyProcess)
{
    // #32770 is the window class of Windows dialogs, message boxes included. An `onlyProcess` of 0
    // accepts every other process.
    std::vector<HWND> out;
    for (const testutil::TopWindow& w : testutil::TopLevelWindows())
        if (w.visible && w.className == "#32770" && w.processId != GetCurrentProcessId() &&
            (!onlyProcess || w.processId == onlyProcess))
            out.push_back(w.window);
    return out;
}

// The progress window shows its text only part of the time (it blinks): photographed while
// the text is up, and kept only when it was up before and after the copy.
bool ShootProgress(Shots* shots, const std::string& name, HWND window)
{
    if (!HasText(window, PROGRESS_TEXT)) return false;
    Sleep(60);
    if (!IsWindowVisible(window) || !HasText(window, PROGRESS_TEXT)) return false;
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    RECT area = WindowArea(window);
    if (!CaptureScreenArea(area, &width, &height, &rgb)) return false;
    // The text may have gone during the copy, and then the picture is dropped. RunRemoval tries
    // again on a later pass, as its progressShot is still false.
    if (!IsWindowVisible(window) || !HasText(window, PROGRESS_TEXT)) return false;
    return SaveShot(shots, name, width, height, rgb);
}

}  // namespace

std::string RemoverWindowName(const Texts& remover, const std::string& programName, HWND window)
{
    std::string title = testutil::WindowText(window);
    if (IsMessageBox(window)) {
        std::string text = testutil::ItemText(window, testutil::MESSAGE_BOX_TEXT_ID);
        // Whole texts are compared after the program name is filled in, so `programName` must be
        // exactly the name the remover shows.
        if (text == FormatWithName(TextOf(remover, "szDeleteQ"), programName)) return "confirm";
        if (text == FormatWithName(TextOf(remover, "szDeleted"), programName)) return "removed";
        if (text == TextOf(remover, "szInvalidLogfile")) return "invalidlog";
        if (text == TextOf(remover, "szUsage")) return "usage";
        return "other";
    }
    // Control numbers overlap between these dialogs: PROGRESS_TEXT and RESTART_SKIP are both 1000.
    // The progress window is therefore tested last and by its title as well, while the two dialogs
    // with a list are told apart by a button.
    if (GetDlgItem(window, RESTARTNOW_TEXT)) return "restartnow";
    if (GetDlgItem(window, REMOVER_LIST) && GetDlgItem(window, ERRORS_OK)) return "errors";
    if (GetDlgItem(window, REMOVER_LIST) && GetDlgItem(window, RESTART_UNINSTALL)) return "restart";
    if (title == TextOf(remover, "szUninstallTitle") && GetDlgItem(window, PROGRESS_TEXT)) return "progress";
    return "other";
}

bool RunRemoval(const Texts& remover, const std::string& uninstallEntry, const RemovalPlan& plan, Shots* shots,
                RemovalSeen* seen)
{
    if (!OpenAsShell(uninstallEntry))
        return Fail("the shell could not open the uninstall entry %s (error %lu)", uninstallEntry.c_str(), GetLastError());

    // The confirmation comes from the temporary remover the launcher started.
    HWND confirm = nullptr;
    DWORD start = GetTickCount();
    // The unsigned difference of tick counts stays right even when the counter wraps round to
    // zero.
    while (!confirm && GetTickCount() - start < 30000) {
        // The remover's process is not known yet, so the dialogs of all other processes are
        // searched and only the text of the confirmation decides.
        for (HWND w : OtherDialogs(0))
            if (RemoverWindowName(remover, plan.programName, w) == "confirm") confirm = w;
        if (!confirm) Sleep(20);
    }
    if (!confirm) return Fail("the remover did not ask for confirmation within 30 s");
    DWORD removerId = 0;
    GetWindowThreadProcessId(confirm, &removerId);
    // The process is looked up while the confirmation is still open, since its window is gone once
    // the question is answered.
    HANDLE process = ProcessOfWindow(confirm);
    seen->windows.push_back("confirm");
    Say("the remover asks: \"%s\"", testutil::ItemText(confirm, testutil::MESSAGE_BOX_TEXT_ID).c_str());
    if (!plan.confirmShot.empty() && !ShootWindow(shots, plan.confirmShot, confirm)) return false;
    Say("answering Yes");
    testutil::ClickButton(confirm, IDYES);

    // A dialog can stay visible for some passes after its answer; this set keeps it from being
    // recorded and answered twice.
    std::set<HWND> answered;
    answered.insert(confirm);
    HWND progress = nullptr;
    start = GetTickCount();
    while (!Ended(process)) {
        // The limit covers the whole removal after the confirmation, not each window.
        if (GetTickCount() - start > 120000) {
            CloseHandle(process);
            return Fail("the remover did not end within 120 s");
        }
        for (HWND w : OtherDialogs(removerId)) {
            if (answered.count(w)) continue;
            std::string name = RemoverWindowName(remover, plan.programName, w);
            if (name == "progress") {
                // The progress window needs no answer and never enters `answered`, so every pass
                // comes back to it. It is recorded once for its handle.
                if (w != progress) {
                    progress = w;
                    seen->windows.push_back("progress");
                    Say("the progress window shows \"%s\"", TextOf(remover, "szDeleting").empty()
                                                                ? ""
                                                                : FormatWithName(TextOf(remover, "szDeleting"),
                                                                                 plan.programName).c_str());
                }
                // This repeats until one picture succeeds, because a single try can fall into a
                // moment when the text is hidden.
                if (!seen->progressShot && !plan.progressShot.empty())
                    seen->progressShot = ShootProgress(shots, plan.progressShot, w);
                continue;
            }
            // An unknown dialog is not marked as answered, so one that was still filling in its
            // texts is looked at again on the next pass.
            if (name == "other") continue;
            answered.insert(w);
            seen->windows.push_back(name);
            // The lists are read once the dialog has settled and drawn.
            LetDraw(w);
            if (name == "restart") {
                seen->inUse = testutil::ListBoxItems(w, REMOVER_LIST);
                Say("files in use:");
                for (const std::string& f : seen->inUse) Say("    %s", f.c_str());
                if (!plan.restartShot.empty() && !ShootWindow(shots, plan.restartShot, w)) return false;
                Say("choosing %s", plan.restartAnswer == RESTART_SKIP        ? "Skip"
                                   : plan.restartAnswer == RESTART_UNINSTALL ? "Uninstall (the rest at the next restart)"
                                                                             : "Cancel");
                // The plan's answer is itself the number of the button to press.
                testutil::PostClick(w, plan.restartAnswer);
            } else if (name == "errors") {
                seen->left = testutil::ListBoxItems(w, REMOVER_LIST);
                Say("the remover could not remove:");
                for (const std::string& f : seen->left) Say("    %s", f.c_str());
                if (!plan.errorsShot.empty() && !ShootWindow(shots, plan.errorsShot, w)) return false;
                testutil::PostClick(w, ERRORS_OK);
            } else if (name == "restartnow") {
                Say("the remover offers to restart Windows: \"%s\"", testutil::ItemText(w, RESTARTNOW_TEXT).c_str());
                if (!plan.restartNowShot.empty() && !ShootWindow(shots, plan.restartNowShot, w)) return false;
                Say("choosing %s", plan.restartNowAnswer == RESTARTNOW_NOW ? "Restart now" : "Restart later");
                testutil::PostClick(w, plan.restartNowAnswer);
            } else {
                Say("the remover says: \"%s\"", testutil::ItemText(w, testutil::MESSAGE_BOX_TEXT_ID).c_str());
                // Only the final "removed" message takes its shot name from the plan; other
                // messages, such as "invalidlog" or "usage", are photographed under their own
                // name.
                std::string shot = name == "removed" ? plan.removedShot : name;
                if (!shot.empty() && !ShootWindow(shots, shot, w)) return false;
                testutil::PostClick(w, IDOK);
            }
        }
        Sleep(10);
    }
    CloseHandle(process);
    Say("the remover has ended");
    // True means that the remover ended, not that everything was removed: files it reported as
    // left are in seen->left.
    return true;
}
