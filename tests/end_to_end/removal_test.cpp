// Removing an installed game as a user does: the uninstall link starts the launcher, which
// starts a temporary remover; the test answers the remover's questions and dialogs and then
// looks at what is left on disk, in the Start menu, in the SharedDLLs counts and in the
// restart-time deletions.
#include <doctest/doctest.h>
#include <windows.h>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "gui_driver.h"
#include "install_files.h"
#include "installation.h"
#include "remover_run.h"
#include "test_util.h"

namespace {

// Dialog controls of the remover.
enum {
    RESTART_SKIP = 1000, RESTART_UNINSTALL = 1001, RESTART_CANCEL = 1002, RESTART_TEXT = 1003,
    RESTART_OPTIONS = 1004, RESTART_LIST = 1005, RESTART_CANCEL_TEXT = 1006, RESTART_UNINSTALL_TEXT = 1007,
    RESTART_SKIP_TEXT = 1008,
    ERRORS_TEXT = 1003, ERRORS_TEXT2 = 1004, ERRORS_LIST = 1005, ERRORS_OK = 1010,
    RESTARTNOW_NOW = 1018, RESTARTNOW_LATER = 1019, RESTARTNOW_TEXT = 1020,
    PROGRESS_TEXT = 1000
};

// A dialog in the middle of the primary screen.
void CheckCentred(HWND d)
{
    RECT r = testutil::WindowRect(d);
    CHECK(r.left == (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2);
    CHECK(r.top == (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2);
}

// Escape, and the cancel command it stands for, leave the dialog open.
void CheckEscapeIgnored(HWND d)
{
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    PostMessageA(d, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    PostMessageA(d, WM_KEYUP, VK_ESCAPE, 0xC0010001);
    HWND focus = GetDlgItem(d, RESTART_CANCEL);
    if (focus) PostMessageA(focus, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    Sleep(300);
    CHECK(IsWindow(d));
    CHECK(IsWindowVisible(d));
}

std::string Text(const char* name) { return TableText(name); }
std::string Table() { return Scrambled(PlainTable()); }

std::vector<int> Buttons(std::initializer_list<int> ids) { return std::vector<int>(ids); }

// Answers the confirmation after checking it (the launcher has ended by then, as it has when a
// person reads the question).
void Confirm(RemoverRun* run, int answer, const std::string& name = kProgramName)
{
    HWND box = WaitForRemoverBox(run);
    REQUIRE_MESSAGE(box, "no confirmation");
    BoxSeen seen = ReadBox(box);
    CHECK(seen.caption == Text("szWarning"));
    CHECK(seen.text == WithName(Text("szDeleteQ"), name));
    CHECK(seen.buttons == Buttons({IDYES, IDNO}));
    CHECK(WaitForLauncherEnd(run));
    Answer(box, answer);
}

// Checks a message box of the remover and presses OK.
void ExpectBox(RemoverRun* run, const std::string& caption, const std::string& text)
{
    HWND box = WaitForRemoverBox(run);
    REQUIRE_MESSAGE(box, "no message box: " << text);
    BoxSeen seen = ReadBox(box);
    CHECK(seen.caption == caption);
    CHECK(seen.text == text);
    CHECK(seen.buttons == Buttons({IDOK}));
    Answer(box, IDOK);
}

// The remover's windows, visible or not, with this title.
HWND FindRemoverWindow(RemoverRun* run, const std::string& title, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    do {
        Poll(run);
        for (const testutil::TopWindow& w : testutil::TopLevelWindows())
            if (w.processId == run->removerId && w.title == title && w.className == "#32770") return w.window;
        Sleep(5);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

// The RESTARTNOW dialog: the remover's visible dialog with the restart text control.
HWND WaitForRestartNow(RemoverRun* run)
{
    DWORD start = GetTickCount();
    do {
        Poll(run);
        for (HWND d : testutil::DialogsOf(run->removerId))
            if (GetDlgItem(d, RESTARTNOW_TEXT)) return d;
        Sleep(5);
    } while (!run->ended && GetTickCount() - start < 10000);
    return nullptr;
}

// Waits for the end of the run and checks that no window appeared after the first `known` ones.
void ExpectEndWithoutMoreWindows(RemoverRun* run, size_t known)
{
    REQUIRE(WaitForEnd(run));
    for (size_t i = known; i < run->windowsSeen.size(); ++i) {
        const testutil::TopWindow& w = run->windowsSeen[i];
        CHECK_MESSAGE(!w.visible, "unexpected window \"" << w.title << "\" (" << w.className << ")");
    }
}

std::vector<std::string> SortedLikeList(std::vector<std::string> items)
{
    std::sort(items.begin(), items.end(),
              [](const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) < 0; });
    return items;
}

// What is left in the destination, as Snapshot entries.
std::vector<std::string> DestEntries(const Installation& in)
{
    Snapshot s = TakeSnapshot(in);
    std::vector<std::string> inDest;
    for (const std::string& e : s.entries)
        if (e.compare(0, in.dest.size(), in.dest) == 0) inDest.push_back(e);
    return inDest;
}

struct Held {
    HANDLE holder;
    explicit Held(const std::string& path) : holder(testutil::HoldOpen(path)) { REQUIRE(holder); }
    ~Held() { testutil::ReleaseHeld(holder); }
    bool Running() const { return WaitForSingleObject(holder, 0) == WAIT_TIMEOUT; }
};

// Checks the RESTART dialog of a run where bin\a.dll is in use and returns it.
HWND CheckRestartDialog(RemoverRun* run, const Installation& in)
{
    HWND d = WaitForRemoverDialog(run, Text("szWarning").c_str());
    REQUIRE_MESSAGE(d, "no RESTART dialog");
    REQUIRE(GetDlgItem(d, RESTART_LIST));
    CHECK(testutil::ItemText(d, RESTART_TEXT) == WithName(Text("szFilesInUse")));
    CHECK(testutil::ItemText(d, RESTART_OPTIONS) == "O: pick one of 100%");
    CHECK(testutil::ItemText(d, RESTART_CANCEL_TEXT) == WithName(Text("szCancelText")));
    CHECK(testutil::ItemText(d, RESTART_CANCEL) == Text("szCancel"));
    CHECK(testutil::ItemText(d, RESTART_UNINSTALL_TEXT) == Text("szUninstallText"));   // shown as is
    CHECK(testutil::ItemText(d, RESTART_UNINSTALL) == Text("szUninstall"));
    CHECK(testutil::ItemText(d, RESTART_SKIP_TEXT) == WithName(Text("szSkipText")));
    CHECK(testutil::ItemText(d, RESTART_SKIP) == Text("szSkip"));
    CHECK(testutil::ListBoxItems(d, RESTART_LIST) == std::vector<std::string>{Lower(in.InDest("bin\\a.dll"))});

    // The progress window exists (its thread started before the detection); its text is the
    // formatted progress text or, in the blink phase, empty.
    HWND progress = FindRemoverWindow(run, Text("szUninstallTitle"), 5000);
    CHECK_MESSAGE(progress, "no progress window");
    if (progress) {
        std::string text = testutil::ItemText(progress, PROGRESS_TEXT);
        CHECK_MESSAGE((text == WithName(Text("szDeleting")) || text.empty()), text);
    }
    return d;
}

// The paths the ERRORS dialog shows when bin\a.dll stays and so do its folders.
std::vector<std::string> HeldFileAndFolders(const Installation& in, bool withFile)
{
    std::vector<std::string> items = {Lower(in.dest), Lower(in.InDest("bin"))};
    if (withFile) items.push_back(Lower(in.InDest("bin\\a.dll")));
    return SortedLikeList(items);
}

void CheckErrorsDialog(RemoverRun* run, const std::vector<std::string>& expected, bool tryEscape = false)
{
    HWND d = WaitForRemoverDialog(run, Text("szInformation").c_str());
    REQUIRE_MESSAGE(d, "no ERRORS dialog");
    REQUIRE(GetDlgItem(d, ERRORS_LIST));
    CHECK(testutil::ItemText(d, ERRORS_TEXT) == WithName(Text("szRemaining")));
    CHECK(testutil::ItemText(d, ERRORS_TEXT2) == Text("szRemaining2"));   // as is: "%%" stays
    CHECK(testutil::ItemText(d, ERRORS_OK) == Text("szOK"));
    CHECK(testutil::ListBoxItems(d, ERRORS_LIST) == expected);
    CheckCentred(d);
    if (tryEscape) CheckEscapeIgnored(d);
    Answer(d, ERRORS_OK);
}

void CheckRestartNowDialog(HWND d)
{
    REQUIRE_MESSAGE(d, "no RESTARTNOW dialog");
    CHECK(testutil::WindowText(d).empty());
    CHECK(testutil::ItemText(d, RESTARTNOW_TEXT) == WithName(Text("szRestartText")));
    CHECK(testutil::ItemText(d, RESTARTNOW_NOW) == Text("szRestartNow"));
    CHECK(testutil::ItemText(d, RESTARTNOW_LATER) == Text("szRestartLater"));
    CheckCentred(d);
}

// After a removal that kept bin\a.dll (in use): nothing else of the installation is left.
void CheckOnlyHeldFileLeft(const Installation& in)
{
    std::vector<std::string> expected = {in.InDest("bin\\"), in.InDest("bin\\a.dll 700")};
    std::vector<std::string> left = DestEntries(in);
    left.erase(std::remove(left.begin(), left.end(), in.dest + "\\"), left.end());
    CHECK(left == expected);
    CHECK_FALSE(testutil::Exists(in.groupFolder));
    CHECK_FALSE(testutil::Exists(in.sharedFile));
    CHECK(testutil::SharedDllValues()[Lower(in.commonFile)] == 2);
}

// A program whose window refuses to let the session end, and writes down that it was asked.
struct Sentinel {
    PROCESS_INFORMATION process = {};
    HWND window = nullptr;
    std::string log;

    explicit Sentinel(const std::string& logPath) : log(logPath)
    {
        DeleteFileA(log.c_str());
        HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "gitest_sentinel_ready");
        std::string line = "\"" + testutil::BuildPath("tests/end_to_end/sentinel.exe") + "\" \"" + log +
                           "\" gitest_sentinel_ready";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        REQUIRE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &process));
        HANDLE both[2] = {ready, process.hProcess};
        DWORD w = WaitForMultipleObjects(2, both, FALSE, 10000);
        CloseHandle(ready);
        REQUIRE(w == WAIT_OBJECT_0);
        for (const testutil::TopWindow& t : testutil::TopLevelWindows())
            if (t.processId == process.dwProcessId && t.className == "GiSentinel") window = t.window;
        REQUIRE(window);
    }
    ~Sentinel()
    {
        if (window) PostMessageA(window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process.hProcess, 5000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    bool Running() const { return WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT && IsWindow(window); }
    // The lines the sentinel wrote, once it has been told how the session ended.
    std::string Notes(DWORD timeoutMs) const
    {
        DWORD start = GetTickCount();
        while (testutil::ReadFile(log).find("end ") == std::string::npos && GetTickCount() - start < timeoutMs)
            Sleep(20);
        return testutil::ReadFile(log);
    }
};

}  // namespace

TEST_CASE("clean removal: confirmation, removal, final message; nothing of the installation is left")
{
    std::string table = Table();
    Installation in = Install("clean", &table);
    RemoverRun run;
    StartFromLink(&run, in);
    Confirm(&run, IDYES);
    ExpectBox(&run, Text("szInformation"), WithName(Text("szDeleted")));
    size_t known = run.windowsSeen.size();
    ExpectEndWithoutMoreWindows(&run, known);

    CheckRemoved(in);
    CheckTempCleanedUp(run);
    // Only the confirmation, the progress window and the final message were ever shown.
    for (const testutil::TopWindow& w : run.windowsSeen) {
        if (!w.visible) continue;
        CHECK_MESSAGE((w.title == Text("szWarning") || w.title == Text("szUninstallTitle") ||
                       w.title == Text("szInformation")), w.title << " " << w.className);
    }
}

TEST_CASE("the launcher given the log path in double quotes, as typed in Run: the game is removed")
{
    std::string table = Table();
    Installation in = Install("quoted", &table);
    RemoverRun run;
    StartProgram(&run, "\"" + in.launcher + "\" \"" + in.logPath + "\"", in.temp);
    Confirm(&run, IDYES);
    ExpectBox(&run, Text("szInformation"), WithName(Text("szDeleted")));
    REQUIRE(WaitForEnd(&run));
    CheckRemoved(in);
    CheckTempCleanedUp(run);
}

TEST_CASE("No at the confirmation changes nothing")
{
    std::string table = Table();
    Installation in = Install("no", &table);
    Snapshot before = TakeSnapshot(in);
    RemoverRun run;
    StartFromLink(&run, in);
    Confirm(&run, IDNO);
    ExpectEndWithoutMoreWindows(&run, run.windowsSeen.size());
    Snapshot after = TakeSnapshot(in);
    CHECK(after.entries == before.entries);
    CHECK(after.shared == before.shared);
    CheckTempCleanedUp(run);
}

TEST_CASE("a file of the user's own in the game folder: the folder stays and is listed; no final message")
{
    std::string table = Table();
    Installation in = Install("user_file", &table);
    testutil::WriteFile(in.InDest("levels\\my save.sav"), "saved game");
    RemoverRun run;
    StartFromLink(&run, in);
    Confirm(&run, IDYES);
    // Not empty: in use on NT, not removable on 9x; either way it stays and is listed.
    CheckErrorsDialog(&run, SortedLikeList({Lower(in.dest), Lower(in.InDest("levels"))}));
    ExpectEndWithoutMoreWindows(&run, run.windowsSeen.size());

    std::vector<std::string> left = DestEntries(in);
    CHECK(left == std::vector<std::string>{in.InDest("levels\\"), in.InDest("levels\\my save.sav 10")});
    CHECK_FALSE(ScheduledForDeletion(Lower(in.InDest("levels"))));
    CHECK_FALSE(testutil::Exists(in.groupFolder));
    CHECK(testutil::SharedDllValues()[Lower(in.commonFile)] == 2);
    CheckTempCleanedUp(run);
}

TEST_CASE("a file in use, Skip: the file stays and is listed; no final message and no restart offer")
{
    std::string table = Table();
    Installation in = Install("held_skip", &table);
    Held held(in.InDest("bin\\a.dll"));
    RemoverRun run;
    StartFromLink(&run, in);
    Confirm(&run, IDYES);
    HWND d = CheckRestartDialog(&run, in);
    Answer(d, RESTART_SKIP);
    // The file stays; so do its folders, which are not empty (in use on NT, not removable on 9x).
    CheckErrorsDialog(&run, HeldFileAndFolders(in, true), true);
    ExpectEndWithoutMoreWindows(&run, run.windowsSeen.size());

    CheckOnlyHeldFileLeft(in);
    CHECK_FALSE(ScheduledForDeletion(Lower(in.InDest("bin\\a.dll"))));
    CheckTempCleanedUp(run);
}

TEST_CASE("a file in use, Uninstall, restart later: the file is left for the restart; no final message")
{
    std::string table = Table();
    Installation in = Install("held_uninstall", &table);
    Held held(in.InDest("bin\\a.dll"));
    RemoverRun run;
    StartFromLink(&run, in);
    Confirm(&run, IDYES);
    Answer(CheckRestartDialog(&run, in), RESTART_UNINSTALL);
    // Windows NT deletes the folders at the restart too; Windows 95 and 98 cannot, so they are
    // listed as left in place.
    if (testutil::ExpectedPlatform() == 1) CheckErrorsDialog(&run, HeldFileAndFolders(in, false));
    HWND now = WaitForRestartNow(&run);
    CheckRestartNowDialog(now);
    if (testutil::ExpectedPlatform() == 2) {
        // No ERRORS dialog came before it.
        for (const testutil::TopWindow& w : run.windowsSeen)
            CHECK_MESSAGE(!(w.visible && w.title == Text("szInformation")), "ERRORS shown on NT");
    }
    CheckEscapeIgnored(now);
    Answer(now, RESTARTNOW_LATER);
    ExpectEndWithoutMoreWindows(&run, run.windowsSeen.size());

    CheckOnlyHeldFileLeft(in);
    CHECK(ScheduledForDeletion(Lower(in.InDest("bin\\a.dll"))));
    if (testutil::ExpectedPlatform() == 2) {
        CHECK(ScheduledForDeletion(Lower(in.InDest("bin"))));
        CHECK(ScheduledForDeletion(Lower(in.dest)));
    }
    CheckTempCleanedUp(run);
}

TEST_CASE("a file in use and a file of the user's own, Uninstall: the folders that keep the user's file are listed")
{
    std::string table = Table();
    Installation in = Install("held_user_file", &table);
    testutil::WriteFile(in.InDest("levels\\my save.sav"), "saved game");
    Held held(in.InDest("bin\\a.dll"));
    RemoverRun run;
    StartFromLink(&run, in);
    Confirm(&run, IDYES);
    Answer(CheckRestartDialog(&run, in), RESTART_UNINSTALL);
    // The restart deletes bin with a.dll on Windows NT; no restart deletes a folder that
    // still holds the player's file, so levels and the game folder stay on both platforms.
    bool nt = testutil::ExpectedPlatform() == 2;
    std::vector<std::string> kept = {Lower(in.dest), Lower(in.InDest("levels"))};
    if (!nt) kept.push_back(Lower(in.InDest("bin")));
    CheckErrorsDialog(&run, SortedLikeList(kept));
    HWND now = WaitForRestartNow(&run);
    CheckRestartNowDialog(now);
    Answer(now, RESTARTNOW_LATER);
    ExpectEndWithoutMoreWindows(&run, run.windowsSeen.size());

    CHECK(testutil::ReadFile(in.InDest("levels\\my save.sav")) == "saved game");
    CHECK(ScheduledForDeletion(Lower(in.InDest("bin\\a.dll"))));
    CHECK(ScheduledForDeletion(Lower(in.InDest("bin"))) == nt);
    CHECK_FALSE(ScheduledForDeletion(Lower(in.InDest("levels"))));
    CHECK_FALSE(ScheduledForDeletion(Lower(in.dest)));
    CHECK_FALSE(testutil::Exists(in.groupFolder));
    CheckTempCleanedUp(run);
}

TEST_CASE("a file in use, Cancel: nothing is changed")
{
    std::string table = Table();
    Installation in = Install("held_cancel", &table);
    Held held(in.InDest("bin\\a.dll"));
    Snapshot before = TakeSnapshot(in);
    RemoverRun run;
    StartFromLink(&run, in);
    Confirm(&run, IDYES);
    Answer(CheckRestartDialog(&run, in), RESTART_CANCEL);
    ExpectEndWithoutMoreWindows(&run, run.windowsSeen.size());
    Snapshot after = TakeSnapshot(in);
    CHECK(after.entries == before.entries);
    CHECK(after.shared == before.shared);
    CHECK_FALSE(ScheduledForDeletion(Lower(in.InDest("bin\\a.dll"))));
    CheckTempCleanedUp(run);
}

TEST_CASE("a file in use, Uninstall, restart now: the restart is asked for; a sentinel refuses it")
{
    std::string table = Table();
    Installation in = Install("restart_now", &table);
    Held held(in.InDest("bin\\a.dll"));
    // Started before anything can ask for a restart: a restart of the test's own session
    // would end its programs.
    Sentinel sentinel(in.root + "\\sentinel.txt");
    RemoverRun run;
    StartFromLink(&run, in);
    Confirm(&run, IDYES);
    Answer(CheckRestartDialog(&run, in), RESTART_UNINSTALL);
    if (testutil::ExpectedPlatform() == 1) CheckErrorsDialog(&run, HeldFileAndFolders(in, false));
    HWND now = WaitForRestartNow(&run);
    CheckRestartNowDialog(now);
    REQUIRE(sentinel.Running());
    REQUIRE(testutil::Exists(sentinel.log) == false);
    Answer(now, RESTARTNOW_NOW);
    // Windows NT removed everything else (the rest goes at the restart): the final message
    // follows. On Windows 95 and 98 the folders were left in place, so there is none.
    if (testutil::ExpectedPlatform() == 2) ExpectBox(&run, Text("szInformation"), WithName(Text("szDeleted")));
    ExpectEndWithoutMoreWindows(&run, run.windowsSeen.size());

    std::string notes = sentinel.Notes(5000);
    CHECK_MESSAGE(notes.find("query ") != std::string::npos, "the sentinel was not asked: " << notes);
    CHECK(notes.find("end 0") != std::string::npos);   // told that the session goes on
    CHECK(notes.find("end 1") == std::string::npos);
    // Refused: every program lives on and nothing scheduled for the restart has happened.
    CHECK(sentinel.Running());
    CHECK(held.Running());
    CHECK(ScheduledForDeletion(Lower(in.InDest("bin\\a.dll"))));
    CheckOnlyHeldFileLeft(in);
    CheckTempCleanedUp(run);
}

TEST_CASE("RESTART: files in use sorted, Escape ignored, the Skip row only with szSkip and szSkipText")
{
    struct LayoutCase {
        std::string what;
        std::vector<std::string> leaveOut;
        std::map<std::string, std::string> replace;
        bool skipRow;
    };
    const LayoutCase cases[] = {
        {"the whole table", {}, {}, true},
        {"no szSkip", {"szSkip"}, {}, false},
        {"a blank szSkipText", {}, {{"szSkipText", "  \t"}}, false},
    };
    int fullHeight = 0, belowSkip = 0;
    for (const LayoutCase& c : cases) {
        CAPTURE(c.what);
        std::string table = Scrambled(PlainTable(c.leaveOut, c.replace));
        Installation in = Install("layout", &table);
        // Found in use in the order b.dll, a.dll (newest record first).
        Held b(in.InDest("bin\\b.dll"));
        Held a(in.InDest("bin\\a.dll"));
        Snapshot before = TakeSnapshot(in);
        RemoverRun run;
        StartFromLink(&run, in);
        Confirm(&run, IDYES);
        HWND d = WaitForRemoverDialog(&run, Text("szWarning").c_str());
        REQUIRE(d);
        REQUIRE(GetDlgItem(d, RESTART_LIST));
        CHECK(testutil::ListBoxItems(d, RESTART_LIST) ==
              std::vector<std::string>{Lower(in.InDest("bin\\a.dll")), Lower(in.InDest("bin\\b.dll"))});

        RECT r = testutil::WindowRect(d);
        RECT skip = testutil::WindowRect(GetDlgItem(d, RESTART_SKIP));
        int height = r.bottom - r.top;
        CheckCentred(d);   // with the height it ends up with
        for (int id : {RESTART_CANCEL, RESTART_CANCEL_TEXT, RESTART_UNINSTALL, RESTART_UNINSTALL_TEXT}) {
            CAPTURE(id);
            CHECK(testutil::ItemVisible(d, id));
        }
        CHECK(testutil::ItemVisible(d, RESTART_SKIP) == c.skipRow);
        CHECK(testutil::ItemVisible(d, RESTART_SKIP_TEXT) == c.skipRow);
        if (c.skipRow) {
            fullHeight = height;
            belowSkip = r.bottom - skip.bottom;
            CHECK(belowSkip > 0);
        } else {
            CHECK(r.bottom == skip.bottom);   // the window ends at the hidden button's lower edge
            CHECK(fullHeight > 0);
            CHECK(height == fullHeight - belowSkip);
        }

        CheckEscapeIgnored(d);
        Answer(d, RESTART_CANCEL);
        ExpectEndWithoutMoreWindows(&run, run.windowsSeen.size());
        Snapshot after = TakeSnapshot(in);
        CHECK(after.entries == before.entries);
        CHECK(after.shared == before.shared);
        CheckTempCleanedUp(run);
    }
}

TEST_CASE("a reinstall while the game runs, removed before the restart: the replacement left for the restart is taken back")
{
    std::string table = Table();
    Installation in = Install("reinstalled_running", &table);
    std::string game = in.InDest("game.exe");
    // What other programs left for the restart stays as it was.
    std::vector<std::string> pendingBefore = testutil::PendingMoves();
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    std::string wininit = std::string(windows) + "\\wininit.ini";
    std::string wininitBefore = testutil::ReadFile(wininit);

    // The new version of the game, installed while the game runs.
    testutil::WriteFile(in.source + "\\data\\game.exe", std::string(3100, 'n'));
    std::string temp;
    {
        Held running(game);
        int status = -1;
        InstallSession* session = OpenInstallLog(in.logPath.c_str(), &status);
        REQUIRE(session != nullptr);
        SetInstallOption(session, INSTALL_OPT_SOURCE, in.source.c_str());
        SetInstallOption(session, INSTALL_OPT_DEST, in.dest.c_str());
        SetInstallOption(session, INSTALL_OPT_REAL, (const void*)1);
        CHECK(InstallFiles(session, "data\\game.exe", "game.exe", 0) == INSTALL_RESTART);
        CHECK(CloseInstallLog(session) == INSTALL_OK);
        if (testutil::ExpectedPlatform() == 2) {
            std::vector<std::string> pending = testutil::PendingMoves();
            REQUIRE(pending.size() == pendingBefore.size() + 2);
            temp = pending[pendingBefore.size()].substr(4);
        } else {
            std::string text = testutil::ReadFile(wininit);
            size_t equals = text.rfind('=');
            REQUIRE(equals != std::string::npos);
            temp = text.substr(equals + 1);
            temp = temp.substr(0, temp.find_first_of("\r\n"));
        }
        REQUIRE(testutil::ReadFile(temp) == std::string(3100, 'n'));
    }

    RemoverRun run;
    StartFromLink(&run, in);
    Confirm(&run, IDYES);
    ExpectBox(&run, Text("szInformation"), WithName(Text("szDeleted")));
    REQUIRE(WaitForEnd(&run));
    CheckRemoved(in);
    CheckTempCleanedUp(run);
    CHECK_FALSE(testutil::Exists(temp));
    // Only the remover's own temporary program was added for the restart.
    if (testutil::ExpectedPlatform() == 2) {
        std::vector<std::string> pending = testutil::PendingMoves();
        REQUIRE(pending.size() >= pendingBefore.size());
        CHECK(std::vector<std::string>(pending.begin(), pending.begin() + pendingBefore.size()) == pendingBefore);
        for (size_t i = pendingBefore.size(); i + 1 < pending.size(); i += 2) {
            CAPTURE(pending[i]);
            CHECK(pending[i + 1].empty());
            CHECK(Lower(pending[i]).find(Lower(in.dest)) == std::string::npos);
        }
    } else {
        std::string text = testutil::ReadFile(wininit);
        CHECK(text.compare(0, wininitBefore.size(), wininitBefore) == 0);
        std::string added = Lower(text.substr(std::min(wininitBefore.size(), text.size())));
        CAPTURE(added);
        CHECK(added.find(Lower(temp)) == std::string::npos);
        CHECK(added.find("game.exe") == std::string::npos);
    }
}
