// The copy page opened as the Copy state opens it, driven from a second thread: its texts,
// the bar it draws for the progress it receives, Cancel and the quit question, and the close
// request of the worker, also when that comes before the page opens or while the question is
// on screen.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "copy_fixture.h"
#include "copy_page.h"
#include "gui_driver.h"
#include "install_worker.h"
#include "setup_ids.h"
#include "setup_strings.h"
#include "test_util.h"
#include "wizard_state.h"

namespace {

// One progress report and what the driver saw right after it. The driver thread only collects
// these; the checks run later on the test's own thread, because the driver must not use doctest.
struct Shown {
    int fraction;
    int percent;        // g_progressPercent after the message
    // Compared with the clamped value because g_progressPercent may run past 100 while the bar
    // can't be more than full.
    bool asDrawn;       // the bar equals the expected picture of the clamped percentage
};

// Sent, not posted: the call returns only once the page's thread has handled the message, so the
// driver can read g_progressPercent and capture the bar straight after it.
void SendProgress(HWND page, unsigned fraction)
{
    SendMessageA(page, WM_COPY_PROGRESS, fraction, 1);
}

// What the worker does when it has ended.
void CloseAsWorker(HWND page, int outcome)
{
    // The outcome has to be stored before the message goes out: the page ignores a close request
    // that finds the copy still running, as the first test checks.
    g_copyOutcome = outcome;
    SendMessageA(page, WM_COPY_CLOSE, 0, 0);
}

// Keeps the percentage within what the bar can show: the report 0x20000 gives 200, which must be
// drawn like 100.
int Clamp(int percent)
{
    return percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

}  // namespace

TEST_CASE("copy page: texts, and the bar drawn for each percentage, redrawn only when the percentage changes")
{
    UseTestStrings();
    ResetCopyState();
    struct {
        HWND page = nullptr;
        std::string title, copying, cancel;
        bool statusPublished = false, frameAtStart = false, stillOpen = false, closedByOutcome = false;
        std::vector<Shown> shown;
        bool markKeptOnSamePercent = false, markGoneOnChange = false, paintSame = false;
        bool ignoredEarlyClose = false;
    } seen;

    Driver driver;
    // The lambda writes to seen by reference while this thread is inside RunCopyPage, so nothing
    // in seen may be read here until Join has returned.
    Start(&driver, [&] {
        HWND page = WaitForOwnDialog(szCopyTitle);
        seen.page = page;
        if (!page) return;
        seen.statusPublished = g_hwndStatus == page;
        seen.copying = testutil::ItemText(page, IDC_COPYING);
        seen.cancel = testutil::ItemText(page, IDC_CANCEL);
        seen.title = testutil::WindowText(page);
        Sleep(100);   // the first paint
        seen.frameAtStart = CaptureBar(page) == ExpectedBar(page, 0);

        // The fraction counts 0x10000 as the whole, and the percentage is cut, not rounded: 0xFFFF
        // * 100 / 0x10000 is 99.99, so 99, and 0x199A (6554) gives 10.0006, so 10. The order also
        // goes down, from 100 to 25 and from 200 to 0, so red that was already drawn has to turn
        // grey again.
        const unsigned fractions[] = {0x8000, 0xFFFF, 0x10000, 0x4000, 0x20000, 0, 0x199A};
        for (unsigned f : fractions) {
            SendProgress(page, f);
            int percent = g_progressPercent;
            seen.shown.push_back({(int)f, percent, CaptureBar(page) == ExpectedBar(page, Clamp(percent))});
        }

        // 10% now; 0x19FF is 10% too: no redraw, the mark stays. 0x1F00 is 12%: redrawn.
        MarkBar(page);
        SendProgress(page, 0x19FF);
        // A picture that differs from the clean 10% bar means the blue square is still there, so
        // the page did not redraw.
        seen.markKeptOnSamePercent = !(CaptureBar(page) == ExpectedBar(page, 10));
        SendProgress(page, 0x1F00);
        seen.markGoneOnChange = CaptureBar(page) == ExpectedBar(page, 12);

        // A paint of the whole page draws the same bar.
        MarkBar(page);
        // No progress is sent here, so the percentage stays 12 and the mark can only go through
        // the page's ordinary painting.
        InvalidateRect(page, nullptr, TRUE);
        UpdateWindow(page);
        Sleep(100);
        seen.paintSame = CaptureBar(page) == ExpectedBar(page, 12);

        // Neither a close request before the worker has ended nor Escape closes the page.
        SendMessageA(page, WM_COPY_CLOSE, 0, 0);
        // Escape reaches a dialog as WM_COMMAND with IDCANCEL. The pause after it gives a page
        // that wrongly closes the time to vanish before it is looked at.
        SendMessageA(page, WM_COMMAND, IDCANCEL, 0);
        Sleep(200);
        seen.ignoredEarlyClose = IsWindow(page) && IsWindowVisible(page);
        CloseAsWorker(page, COPY_FINISHED);
        seen.closedByOutcome = testutil::WaitUntilGone(page, 5000);
    });
    // Runs the page on this thread and returns only when it has closed, so the driver that closes
    // it has to be started first.
    RunCopyPage();
    REQUIRE(Join(&driver));

    REQUIRE(seen.page);
    CHECK(seen.title == szCopyTitle);
    CHECK(seen.copying == szCopying);
    CHECK(seen.cancel == szCancel);
    CHECK(seen.statusPublished);
    CHECK(seen.frameAtStart);
    const int expected[] = {50, 99, 100, 25, 200, 0, 10};
    // Stops the test if the driver left early, and keeps the index into expected within its seven
    // values.
    REQUIRE(seen.shown.size() == 7);
    for (size_t i = 0; i < seen.shown.size(); ++i) {
        CAPTURE(seen.shown[i].fraction);
        CHECK(seen.shown[i].percent == expected[i]);
        CHECK(seen.shown[i].asDrawn);
    }
    CHECK(seen.markKeptOnSamePercent);
    CHECK(seen.markGoneOnChange);
    CHECK(seen.paintSame);
    CHECK(seen.ignoredEarlyClose);
    CHECK(seen.closedByOutcome);
    CHECK(g_hwndStatus == nullptr);
    CHECK(g_copyOutcome == COPY_RUNNING);   // ready for the next copy
}

TEST_CASE("copy page: Cancel asks over the page while the copy holds; No goes on, Yes quits and the page waits for the worker")
{
    UseTestStrings();
    ResetCopyState();
    struct {
        HWND page = nullptr, question = nullptr, owner = nullptr;
        std::string caption, yes, no;
        // The values expected to be 0 after No start at -1, so a driver that never got that far
        // can't pass for a correct page. Those read after Yes start at 0 because they are expected
        // to be set.
        int quitAskedWhileOpen = 0, quitAskedAfterNo = -1, cancelledAfterNo = -1;
        HWND secondQuestion = nullptr;
        int cancelledAfterYes = 0, stateAfterYes = 0, quitAskedAfterYes = 0;
        bool openAfterYes = false, closed = false;
    } seen;

    Driver driver;
    Start(&driver, [&] {
        HWND page = WaitForOwnDialog(szCopyTitle);
        seen.page = page;
        if (!page) return;
        // Posted because the click opens a question that runs until it is answered: a sent click
        // would block this thread, the one that has to answer it.
        PostMessageA(GetDlgItem(page, IDC_CANCEL), BM_CLICK, 0, 0);
        HWND q = WaitForMessageDialog(szAskToQuit);
        seen.question = q;
        if (!q) return;
        seen.owner = GetWindow(q, GW_OWNER);
        seen.caption = testutil::WindowText(q);
        seen.yes = testutil::ItemText(q, IDC_FIRST_BUTTON);
        seen.no = testutil::ItemText(q, IDC_SECOND_BUTTON);
        seen.quitAskedWhileOpen = g_quitAsked;
        testutil::ClickButton(q, IDC_SECOND_BUTTON);
        testutil::WaitUntilGone(q);
        // The question's window is gone a moment before the page's thread has acted on the answer,
        // so the globals are read after a pause.
        Sleep(100);
        seen.quitAskedAfterNo = g_quitAsked;
        seen.cancelledAfterNo = g_cancelled;

        PostMessageA(GetDlgItem(page, IDC_CANCEL), BM_CLICK, 0, 0);
        HWND q2 = WaitForMessageDialog(szAskToQuit);
        seen.secondQuestion = q2;
        if (!q2) return;
        testutil::ClickButton(q2, IDC_FIRST_BUTTON);
        testutil::WaitUntilGone(q2);
        // Longer than after No, since the page must also be seen to stay open: Yes only asks for
        // the rollback, and the page closes when the worker reports its end.
        Sleep(300);
        seen.cancelledAfterYes = g_cancelled;
        seen.stateAfterYes = g_setupState;
        seen.quitAskedAfterYes = g_quitAsked;
        seen.openAfterYes = IsWindow(page) && IsWindowVisible(page);
        CloseAsWorker(page, COPY_ROLLED_BACK);
        seen.closed = testutil::WaitUntilGone(page, 5000);
    });
    RunCopyPage();
    REQUIRE(Join(&driver));

    REQUIRE(seen.page);
    REQUIRE(seen.question);
    CHECK(seen.owner == seen.page);
    CHECK(seen.caption == szInformation);
    CHECK(seen.yes == szYes);
    CHECK(seen.no == szNo);
    CHECK(seen.quitAskedWhileOpen == 1);
    CHECK(seen.quitAskedAfterNo == 0);
    CHECK(seen.cancelledAfterNo == 0);
    REQUIRE(seen.secondQuestion);
    CHECK(seen.cancelledAfterYes == 1);
    CHECK(seen.stateAfterYes == SETUP_EXIT);
    CHECK(seen.quitAskedAfterYes == 1);   // the copy stays held until the worker rolls back
    CHECK(seen.openAfterYes);
    CHECK(seen.closed);
}

TEST_CASE("copy page: the worker's close request while the question is open waits for the answer; a late Yes changes nothing")
{
    UseTestStrings();
    ResetCopyState();
    // A Yes during a running copy stores SETUP_EXIT, as the test above shows. Starting from
    // SETUP_FINISH makes it visible if the late Yes overwrites the worker's result.
    g_setupState = SETUP_FINISH;   // what the finished worker stored
    struct {
        HWND page = nullptr, question = nullptr;
        bool openWhileAsking = false, closedAfterAnswer = false;
    } seen;

    Driver driver;
    Start(&driver, [&] {
        HWND page = WaitForOwnDialog(szCopyTitle);
        seen.page = page;
        if (!page) return;
        PostMessageA(GetDlgItem(page, IDC_CANCEL), BM_CLICK, 0, 0);
        HWND q = WaitForMessageDialog(szAskToQuit);
        seen.question = q;
        if (!q) return;
        CloseAsWorker(page, COPY_FINISHED);   // returns once the page has taken the request
        Sleep(200);
        // Both windows must still be there: closing the page now would take its question away
        // unanswered.
        seen.openWhileAsking = IsWindow(page) && IsWindowVisible(page) && IsWindowVisible(q);
        // Answers Yes, the answer that could do harm here. No second close request follows, so the
        // page has to remember the one it took while the question was open.
        testutil::ClickButton(q, IDC_FIRST_BUTTON);
        seen.closedAfterAnswer = testutil::WaitUntilGone(page, 5000);
    });
    RunCopyPage();
    REQUIRE(Join(&driver));

    REQUIRE(seen.question);
    CHECK(seen.openWhileAsking);
    CHECK(seen.closedAfterAnswer);
    CHECK(g_cancelled == 0);
    CHECK(g_quitAsked == 0);
    CHECK(g_setupState == SETUP_FINISH);
}

TEST_CASE("a worker that ends before the page opens still gets the page closed")
{
    UseTestStrings();
    // A complete medium: without the uninstaller's table the installation would fail.
    std::string strings = RemoverStrings();
    SUBCASE("the worker has ended before the page opens")
    {
        Medium m = MakeMedium("early_end", {}, &strings);
        // Called directly on this thread, so the installation is complete before the page exists.
        InstallWorker(nullptr);   // no page yet: its progress and its close request find none
        CHECK(g_copyOutcome == COPY_FINISHED);
        CHECK(g_setupState == SETUP_FINISH);
        DWORD start = GetTickCount();
        // Nobody sends a close request any more, so the page has to find the stored outcome by
        // itself; if it didn't, this call would not return.
        RunCopyPage();
        CHECK(GetTickCount() - start < 5000);
        CHECK(g_hwndStatus == nullptr);
        CHECK(g_copyOutcome == COPY_RUNNING);
        CHECK(testutil::Exists(m.logPath));
    }
    SUBCASE("the worker on its thread with an empty data tree, racing the page, several times")
    {
        // Whether the worker or the page comes first can differ from run to run, so several rounds
        // give both orders a chance. Each round makes its medium anew, which also clears the
        // wizard's state.
        for (int i = 0; i < 6; ++i) {
            CAPTURE(i);
            Medium m = MakeMedium("race_end", {}, &strings);
            DWORD start = GetTickCount();
            CHECK(RunCopyState() == SETUP_FINISH);
            CHECK(GetTickCount() - start < 10000);
            CHECK(g_setupState == SETUP_FINISH);
            CHECK(g_hwndStatus == nullptr);
            CHECK(testutil::Exists(m.logPath));
        }
    }
}
