// The progress window when its thread comes late: a test build of the remover whose progress
// thread waits 300 ms before it opens the window, so that the detection pass (or the whole
// undo pass) ends first. The window must never stay over the dialogs and messages that follow.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>

#include "gui_driver.h"
#include "installation.h"
#include "remover_run.h"
#include "test_util.h"

namespace {

const DWORD kLaterThanTheWindow = 900;   // well after the late window would have opened

std::string Text(const char* name) { return TableText(name); }

// Starts the late-progress remover as the launcher would, from a copy in the run's temporary
// folder with a strings copy beside it.
void StartLateRemover(RemoverRun* run, const Installation& in, const std::string& table)
{
    std::string folder = NewRunFolder(run, in.temp);
    std::string exe = folder + "\\5e6f7a8b.exe", dat = folder + "\\5e6f7a8c.dat";
    REQUIRE(CopyFileA(testutil::BuildPath("tests/end_to_end/remover_late_progress.exe").c_str(), exe.c_str(), FALSE));
    testutil::WriteFile(dat, table);
    StartProgram(run, "\"" + exe + "\"  /s:\"" + dat + "\" /u:\"" + in.logPath + "\"", in.temp);
}

void AnswerBox(RemoverRun* run, int button, const std::string& text)
{
    HWND box = WaitForRemoverBox(run);
    REQUIRE_MESSAGE(box, "no message box: " << text);
    CHECK(ReadBox(box).text == text);
    Answer(box, button);
}

// The remover's progress window as it is now: found (visible or not) and visible.
struct ProgressNow {
    bool found = false, visible = false;
};
ProgressNow ProgressWindowNow(const RemoverRun& run)
{
    ProgressNow now;
    for (const testutil::TopWindow& w : testutil::TopLevelWindows()) {
        if (w.processId != run.removerId || w.className != "#32770" || w.title != Text("szUninstallTitle")) continue;
        now.found = true;
        now.visible = now.visible || w.visible;
    }
    return now;
}

}  // namespace

TEST_CASE("a progress window that opens late is hidden under RESTART and gone before the final message")
{
    std::string table = Scrambled(PlainTable());

    SUBCASE("files in use: hidden while RESTART is open")
    {
        Installation in = Install("late_restart", &table);
        HANDLE held = testutil::HoldOpen(in.InDest("bin\\a.dll"));
        REQUIRE(held);
        Snapshot before = TakeSnapshot(in);
        RemoverRun run;
        StartLateRemover(&run, in, table);
        AnswerBox(&run, IDYES, WithName(Text("szDeleteQ")));
        HWND restart = WaitForRemoverDialog(&run, Text("szWarning").c_str());
        REQUIRE_MESSAGE(restart, "no RESTART dialog");
        Sleep(kLaterThanTheWindow);
        ProgressNow now = ProgressWindowNow(run);
        CHECK_MESSAGE(now.found, "the progress window never opened");
        CHECK_MESSAGE(!now.visible, "the progress window stays over RESTART");
        CHECK(IsWindowVisible(restart));
        Answer(restart, 1002);   // Cancel
        REQUIRE(WaitForEnd(&run));
        testutil::ReleaseHeld(held);
        Snapshot after = TakeSnapshot(in);
        CHECK(after.entries == before.entries);
        CHECK(after.shared == before.shared);
        CheckTempCleanedUp(run);
    }
    SUBCASE("a clean removal: gone before the final message")
    {
        Installation in = Install("late_clean", &table);
        RemoverRun run;
        StartLateRemover(&run, in, table);
        AnswerBox(&run, IDYES, WithName(Text("szDeleteQ")));
        HWND box = WaitForRemoverBox(&run);
        REQUIRE_MESSAGE(box, "no final message");
        Sleep(kLaterThanTheWindow);
        CHECK_MESSAGE(!ProgressWindowNow(run).visible, "the progress window stays over the final message");
        CHECK(ReadBox(box).text == WithName(Text("szDeleted")));
        Answer(box, IDOK);
        REQUIRE(WaitForEnd(&run));
        CheckRemoved(in);
        CheckTempCleanedUp(run);
    }
}
