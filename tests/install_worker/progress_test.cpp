// The progress fraction and the progress callback with crafted progress records: what the
// running total takes in, what reaches the copy page, the hold while a quit question is open,
// and where a confirmed quit (or a full disk) stops the copy and where it abandons the run.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "copy_fixture.h"
#include "copy_page.h"
#include "copy_progress.h"
#include "install_outcome.h"
#include "install_session.h"
#include "test_util.h"
#include "wizard_state.h"

namespace {

// A window of this thread that keeps every WM_COPY_PROGRESS it gets.
std::vector<std::pair<WPARAM, LPARAM>> s_received;

// The tests read s_received straight after calling the callback and run no message loop. The
// reports must therefore be sent to this window, not posted: a message sent from the window's own
// thread calls this procedure directly, while a posted one would stay in the queue.
LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPY_PROGRESS) {
        s_received.push_back({wParam, lParam});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The window class is registered once per process and reused for later windows. The window is
// created without WS_VISIBLE and stays invisible; the caller destroys it.
HWND MakeReceiver()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ReceiverProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "GiProgressReceiver";
        registered = RegisterClassA(&wc) != 0;
    }
    // Each new receiver starts with an empty list, so a test that makes a second window counts
    // only what arrives after that.
    s_received.clear();
    return CreateWindowA("GiProgressReceiver", "", 0, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleA(nullptr),
                         nullptr);
}

// A progress record together with the flags and path buffers it points to. The pointers lead into
// this same object, so a copy of a Record would still write to the flags of the first one; the
// tests pass it by address.
struct Record {
    InstallProgress progress;
    volatile int cancel = 0;
    volatile int pause = 0;
    char source[MAX_PATH] = "";
    char target[MAX_PATH] = "";

    // Both paths start out empty and the status is INSTALL_OK, so a record says nothing about a
    // file's target until a test fills those in.
    Record(InstallSession* session, unsigned stepBytes, int fileDone, int stepComplete)
    {
        progress = {};
        progress.session = session;
        progress.stepBytes = stepBytes;
        progress.source = source;
        progress.target = target;
        progress.status = INSTALL_OK;
        progress.cancelFlag = &cancel;
        progress.pauseFlag = &pause;
        progress.fileDone = fileDone;
        progress.stepComplete = stepComplete;
    }
};

InstallSession* Session(int real)
{
    int status = -1;
    InstallSession* session = OpenInstallLog(nullptr, &status);
    REQUIRE(session);
    // The option's value travels in the pointer argument itself, not in an int it points to: 1
    // makes an installing run, 0 a counting run.
    SetInstallOption(session, INSTALL_OPT_REAL, (const void*)(INT_PTR)real);
    return session;
}

// Calls the callback; true when it jumped back to the thread's abort point with the session.
bool Aborted(Record* record, unsigned* total)
{
    InstallAbortPoint point;
    BeginInstallAbort(&point);
    // Control can pass here twice: first when the point is set, giving false, and again when the
    // callback jumps back, giving true. The second pass skips the call, so the callback runs once,
    // and both passes go on to end the abort point.
    bool aborted = INSTALL_ABORTED(&point);
    if (!aborted) CopyProgressCallback(&record->progress, total);
    EndInstallAbort(&point);
    if (aborted) CHECK(point.session == record->progress.session);
    return aborted;
}

// What a second thread does while the callback holds the test's thread: after delayMs it stores
// value in flag. The object lies on the test's stack, so the test waits for the thread before
// leaving the subcase.
struct Later {
    DWORD delayMs;
    std::atomic<int>* flag;
    int value;
    volatile int* watched;   // read just before the store
    int seen = -1;
};

DWORD WINAPI StoreLater(void* parameter)
{
    Later* later = static_cast<Later*>(parameter);
    Sleep(later->delayMs);
    // Read before the store, because the store is what releases the callback, which then sets the
    // pause flag back to 0. Read afterwards, the flag could already be 0 and the hold would go
    // unnoticed.
    later->seen = *later->watched;
    *later->flag = later->value;
    return 0;
}

// Fills the drive until a write fails for want of room; returns the filler's path.
std::string FillDrive(const std::string& root)
{
    // The root must end in a backslash. At most 64 chunks of 65536 bytes are written, 4 MB in all,
    // so the drive has to be smaller than that to end up full.
    std::string path = root + "filler.bin";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(file != INVALID_HANDLE_VALUE);
    std::string chunk(65536, 'f');
    DWORD written = 0;
    for (int i = 0; i < 64; ++i)
        if (!WriteFile(file, chunk.data(), (DWORD)chunk.size(), &written, nullptr) || written == 0) break;
    CloseHandle(file);
    return path;
}

}  // namespace

// 0x10000 stands for the whole. While the total is above 0x10000, both numbers are halved, so that
// done shifted left by 16 still fits in 32 bits. For 0x18000 of 0x30000, two halvings give 0x6000
// and 0xC000, and 0x60000000 / 0xC000 = 0x8000. The price is precision: small amounts of a large
// total become 0, and an amount just short of the total can already give 0x10000.
TEST_CASE("ProgressFraction: 16.16 fractions in 32-bit arithmetic")
{
    struct Case {
        unsigned done, total, fraction;
    };
    const Case cases[] = {
        {0, 0, 0x10000},            // nothing to do is done
        {5, 3, 0x10000},            // overshoot
        {3, 3, 0x10000},
        {1, 2, 0x8000},
        {0, 7, 0},
        {0x18000, 0x30000, 0x8000},   // three times 0x10000 is halved twice
        {1, 0x30000, 0},              // ... and done 1 becomes 0
        {3, 0x30000, 0},
        {4, 0x30000, 0x1},            // 4 >> 2 = 1; 0x10000 / 0xC000
        {0xFFFFFFFE, 0xFFFFFFFF, 0x10000},   // both 0xFFFF after halving 16 times
        {0x7FFFFFFF, 0xFFFFFFFF, 0x7FFF},
        {0xFFFF, 0x10000, 0xFFFF},    // not halved: total fits
        {1, 0x10001, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.done);
        CAPTURE(c.total);
        CHECK(ProgressFraction(c.done, c.total) == c.fraction);
    }
}

// A step's bytes are reported cumulatively, first by chunks and then once more by the
// step-complete report. Adding the chunks to the total as well would count the same bytes twice.
TEST_CASE("the callback: the running total takes only step-complete bytes; a counting run sends nothing")
{
    ResetCopyState();
    HWND receiver = MakeReceiver();
    REQUIRE(receiver);
    g_hwndStatus = receiver;
    // With a total of 1000, ten bytes are one percent.
    g_totalBytes = 1000;

    // doctest runs the whole test case again for each subcase, so each starts with reset state and
    // a new receiver.
    SUBCASE("counting run")
    {
        InstallSession* session = Session(0);
        unsigned total = 0;
        // The arguments after the session are the bytes, the file-done mark and the step-complete
        // mark. Only the last record has the latter, so 100 and 250 leave the total at 0 and 300
        // is added.
        Record chunk(session, 100, 0, 0), fileDone(session, 250, 1, 0), step(session, 300, 0, 1);
        CopyProgressCallback(&chunk.progress, &total);
        CHECK(total == 0);
        CopyProgressCallback(&fileDone.progress, &total);
        CHECK(total == 0);
        CopyProgressCallback(&step.progress, &total);
        CHECK(total == 300);
        Record step2(session, 50, 0, 1);
        CopyProgressCallback(&step2.progress, &total);
        CHECK(total == 350);
        CHECK(s_received.empty());
        CHECK(chunk.pause == 0);
        CHECK(chunk.cancel == 0);
        CloseInstallLog(session);
    }
    SUBCASE("real run: a report is sent as the fraction of (step bytes + total) over g_totalBytes, with 1, when its percentage is new")
    {
        InstallSession* session = Session(1);
        unsigned total = 200;
        // 50%, 50% again (the same fraction), 50% (another fraction, the same percentage),
        // 51%, then 110% and 140% (both shown as 100%).
        Record chunk(session, 300, 0, 0), step(session, 300, 0, 1), within(session, 9, 0, 0),
            further(session, 20, 0, 0), next(session, 600, 0, 0), last(session, 900, 0, 1);
        // Traced from a total of 200: 200 + 300 gives 50% and is sent; the step-complete 300 gives
        // the same and raises the total to 500. 509 is still 50%. 520 has the fraction 34078 of
        // 65536, which cut to a whole percentage is 51, and is sent. 1100 is capped at 100% and
        // sent; 1400 is 100% again and is not.
        CopyProgressCallback(&chunk.progress, &total);
        CopyProgressCallback(&step.progress, &total);
        CHECK(total == 500);
        CopyProgressCallback(&within.progress, &total);
        CopyProgressCallback(&further.progress, &total);
        CopyProgressCallback(&next.progress, &total);
        CopyProgressCallback(&last.progress, &total);
        CHECK(total == 1400);
        REQUIRE(s_received.size() == 3);
        CHECK(s_received[0].first == ProgressFraction(500, 1000));
        CHECK(s_received[1].first == ProgressFraction(520, 1000));
        CHECK(s_received[2].first == 0x10000);
        for (const auto& r : s_received) CHECK(r.second == 1);

        // Another page (the next run's) is sent the percentage it has not seen, the same as
        // the last one sent included; so is the same page once the run starts anew.
        HWND second = MakeReceiver();
        REQUIRE(second);
        // The last percentage sent is remembered along with the window it went to. 1400 + 900 is
        // still 100%, but this window has not had it yet, so one report arrives and its repetition
        // is held back.
        g_hwndStatus = second;
        Record again(session, 900, 0, 0);
        CopyProgressCallback(&again.progress, &total);
        REQUIRE(s_received.size() == 1);
        CHECK(s_received[0].first == 0x10000);
        CopyProgressCallback(&again.progress, &total);
        CHECK(s_received.size() == 1);
        // Forgetting what was sent makes the same window get the same 100% once more.
        ForgetSentProgress();
        CopyProgressCallback(&again.progress, &total);
        CHECK(s_received.size() == 2);
        // The first receiver is put back before the second is destroyed, so the global does not
        // keep the handle of a window that is gone.
        g_hwndStatus = receiver;
        DestroyWindow(second);
        CloseInstallLog(session);
    }
    SUBCASE("real run without a running total: nothing sent, nothing added")
    {
        InstallSession* session = Session(1);
        Record step(session, 300, 0, 1);
        CopyProgressCallback(&step.progress, nullptr);
        CHECK(s_received.empty());
        CloseInstallLog(session);
    }
    SUBCASE("real run before the page has published itself: dropped")
    {
        g_hwndStatus = nullptr;
        InstallSession* session = Session(1);
        unsigned total = 0;
        Record step(session, 300, 0, 1);
        CopyProgressCallback(&step.progress, &total);
        // The report has no window to go to, but its bytes are still added; otherwise the later
        // fractions would lag behind by 300.
        CHECK(total == 300);
        CHECK(s_received.empty());
        CloseInstallLog(session);
    }
    g_hwndStatus = nullptr;
    DestroyWindow(receiver);
}

// Reports within a step only set the record's cancel flag and return, which lets the copy end
// through its own code. The step-complete report jumps to the abort point, and a jump skips
// whatever the functions in between had left to do.
TEST_CASE("the callback: a confirmed quit stops the copy from any report and aborts only from a step-complete one")
{
    ResetCopyState();
    InstallSession* session = Session(1);
    unsigned total = 0;

    SUBCASE("quit already confirmed")
    {
        g_cancelled = 1;
        // The question's flag is still set although the answer is Yes. The callback must look at
        // the answer too, or it would wait here for a flag that nobody clears.
        g_quitAsked = 1;
        Record chunk(session, 100, 0, 0), fileDone(session, 100, 1, 0), step(session, 100, 0, 1);
        CHECK_FALSE(Aborted(&chunk, &total));
        CHECK(chunk.cancel == 1);
        CHECK_FALSE(Aborted(&fileDone, &total));
        CHECK(fileDone.cancel == 1);
        CHECK(Aborted(&step, &total));
        // The jump comes before the bytes are added, so the aborting report's 100 do not appear in
        // the total.
        CHECK(total == 0);
    }
    SUBCASE("the question holds the copy until it is answered No")
    {
        g_quitAsked = 1;
        Record chunk(session, 100, 0, 0);
        // This thread is held inside the callback, so the answer has to come from another one:
        // after 150 ms it clears the question's flag, as No does.
        Later clear = {150, &g_quitAsked, 0, &chunk.pause};
        HANDLE thread = CreateThread(nullptr, 0, StoreLater, &clear, 0, nullptr);
        CHECK_FALSE(Aborted(&chunk, &total));
        CHECK(g_quitAsked == 0);   // it returned only once the question was answered
        WaitForSingleObject(thread, 5000);
        CloseHandle(thread);
        CHECK(clear.seen == 1);    // held while the question was open
        CHECK(chunk.pause == 0);   // and let go after it
        CHECK(chunk.cancel == 0);
    }
    SUBCASE("Yes while the copy is held: the copy is stopped, the next step-complete report aborts")
    {
        g_quitAsked = 1;
        Record chunk(session, 100, 0, 0);
        // Only g_cancelled changes here and g_quitAsked stays 1, so a Yes by itself must end the
        // hold.
        Later yes = {100, &g_cancelled, 1, &chunk.pause};
        HANDLE thread = CreateThread(nullptr, 0, StoreLater, &yes, 0, nullptr);
        CHECK_FALSE(Aborted(&chunk, &total));
        WaitForSingleObject(thread, 5000);
        CloseHandle(thread);
        CHECK(yes.seen == 1);
        CHECK(chunk.cancel == 1);
        Record step(session, 100, 0, 1);
        CHECK(Aborted(&step, &total));
    }
    SUBCASE("Yes while a step-complete report is held: abort at once")
    {
        g_quitAsked = 1;
        Record step(session, 100, 0, 1);
        // The hold takes place inside the step-complete report itself, so the jump follows from
        // the same call and no further report is needed.
        Later yes = {50, &g_cancelled, 1, &step.pause};
        HANDLE thread = CreateThread(nullptr, 0, StoreLater, &yes, 0, nullptr);
        CHECK(Aborted(&step, &total));
        WaitForSingleObject(thread, 5000);
        CloseHandle(thread);
    }
    SUBCASE("in a counting run too (the count then fails)")
    {
        // The same session is turned into a counting run, which shows that the quit is looked at
        // before the kind of run matters.
        SetInstallOption(session, INSTALL_OPT_REAL, (const void*)0);
        g_cancelled = 1;
        Record chunk(session, 100, 1, 0), step(session, 100, 0, 1);
        CHECK_FALSE(Aborted(&chunk, &total));
        CHECK(Aborted(&step, &total));
    }
    // The jump does not close the session; whoever set the abort point still has to.
    CloseInstallLog(session);
    ResetCopyState();
}

TEST_CASE("a copy cut short by a full disk stops the operation, and its step-complete report aborts")
{
    ResetCopyState();
    std::string folder = testutil::FreshDir("stopped_for_space");
    std::string source = folder + "\\source.bin";
    testutil::WriteFile(source, std::string(300000, 's'));
    std::string filler = FillDrive("T:\\");
    std::string shortTarget = "T:\\short.bin";
    // An empty file needs no room for data, so it can be made on the full drive. It stands for a
    // copy that stopped before its first byte.
    testutil::WriteFile(shortTarget, "");
    std::string wholeOnC = folder + "\\whole.bin";
    testutil::WriteFile(wholeOnC, std::string(300000, 's'));
    std::string shortOnC = folder + "\\short.bin";
    testutil::WriteFile(shortOnC, std::string(1000, 's'));

    // The answer is 1 only when two things hold: the target is shorter than the given size, and
    // its drive lacks the room. A missing target counts as short, and with a size of 0 nothing can
    // be short.
    CHECK(CopyStoppedForSpace(shortTarget.c_str(), 300000) == 1);
    CHECK(CopyStoppedForSpace("T:\\missing.bin", 300000) == 1);
    CHECK(CopyStoppedForSpace(shortOnC.c_str(), 300000) == 0);    // the drive has room: another cause
    CHECK(CopyStoppedForSpace(wholeOnC.c_str(), 300000) == 0);    // complete
    CHECK(CopyStoppedForSpace(shortTarget.c_str(), 0) == 0);

    InstallSession* session = Session(1);
    unsigned total = 0;
    // A file's last report of that source and target, with the copy's status.
    auto Name = [&source](Record* record, const std::string& target, int status = INSTALL_OK) {
        strcpy(record->source, source.c_str());
        strcpy(record->target, target.c_str());
        record->progress.status = status;
    };
    SUBCASE("the last report of a file copied short on the full drive")
    {
        Record fileDone(session, 300000, 1, 0);
        Name(&fileDone, shortTarget, INSTALL_CANNOT_WRITE);
        CHECK_FALSE(Aborted(&fileDone, &total));
        CHECK(g_copyDiskFull == 1);
        CHECK(fileDone.cancel == 1);
        // This record has no target and the status INSTALL_OK, so its abort can only come from
        // what the previous report left behind in the global state.
        Record step(session, 300000, 0, 1);
        CHECK(Aborted(&step, &total));
    }
    SUBCASE("not for a file passed over, nor in a counting run")
    {
        // The target is short and the drive is full, just as in the subcase above; only the status
        // differs. Nothing was written for a skipped file, so its target's size tells nothing
        // about room.
        Record skipped(session, 300000, 1, 0);
        Name(&skipped, shortTarget, INSTALL_SKIPPED);
        CHECK_FALSE(Aborted(&skipped, &total));
        SetInstallOption(session, INSTALL_OPT_REAL, (const void*)0);
        Record counted(session, 300000, 1, 0);
        Name(&counted, shortTarget);
        CHECK_FALSE(Aborted(&counted, &total));
        CHECK(g_copyDiskFull == 0);
        CHECK(skipped.cancel == 0);
        CHECK(counted.cancel == 0);
    }
    SUBCASE("not for a copy cut short on a drive with room")
    {
        Record fileDone(session, 300000, 1, 0);
        Name(&fileDone, shortOnC);
        CHECK_FALSE(Aborted(&fileDone, &total));
        CHECK(g_copyDiskFull == 0);
        CHECK(fileDone.cancel == 0);
        Record failed(session, 300000, 1, 0);
        Name(&failed, shortOnC, INSTALL_CANNOT_WRITE);
        CHECK_FALSE(Aborted(&failed, &total));
        CHECK(g_copyDiskFull == 0);
        // The same failed write sets a different outcome when the drive has room: a write failure
        // is recorded instead of a full disk.
        CHECK(g_installFailure == FAILURE_WRITE);    // the write failed for another cause
        // The recorded failure is global and would otherwise carry over into later tests.
        ClearInstallOutcome();
    }
    SUBCASE("not for a file the copy reports whole, whatever the drive holds")
    {
        for (int status : {INSTALL_OK, INSTALL_REPLACED}) {
            // Reset on each pass, so that the first status cannot influence the result of the
            // second.
            ResetCopyState();
            Record fileDone(session, 300000, 1, 0);
            Name(&fileDone, shortTarget, status);
            CHECK_FALSE(Aborted(&fileDone, &total));
            CHECK(g_copyDiskFull == 0);
            CHECK(fileDone.cancel == 0);
        }
    }
    CloseInstallLog(session);
    // Both files must go from T:, because they would take the room that the next run of this test
    // case and other tests on that drive count on.
    DeleteFileA(shortTarget.c_str());
    DeleteFileA(filler.c_str());
    ResetCopyState();
}
