// Installations that cannot be completed: a source that cannot be read (missing, or held by
// another program, as a medium gone from its drive is), a destination that runs out of directory
// entries, a file or folder of the player's where the game puts the other kind. Each is
// abandoned with a message naming the cause, rolled back, and ends on the Exit page; the
// player's files are as they were. A file in use left for the restart ends on Finish, which
// says that a restart completes the installation.
#include <doctest/doctest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "setup_added_strings.h"
#include "copy_fixture.h"
#include "copy_page.h"
#include "gui_driver.h"
#include "install_outcome.h"
#include "install_worker.h"
#include "message_dialog.h"
#include "program_entries.h"
#include "setup_ids.h"
#include "setup_strings.h"
#include "test_util.h"
#include "wizard_state.h"

namespace {

// The message the page shows before it closes, answered.
struct Message {
    std::string text;
    bool shown = false;
};

void AnswerMessage(Message* seen)
{
    HWND d = nullptr;
    DWORD start = GetTickCount();
    while (!d && GetTickCount() - start < 30000) {
        for (HWND w : testutil::DialogsOf(GetCurrentProcessId()))
            if (GetDlgItem(w, IDC_MESSAGE_TEXT) && IsWindowVisible(w)) d = w;
        Sleep(5);
    }
    if (!d) return;
    seen->shown = true;
    seen->text = testutil::ItemText(d, IDC_MESSAGE_TEXT);
    testutil::ClickButton(d, IDC_FIRST_BUTTON);
}

std::string WithPath(const char* format, const std::string& path)
{
    std::string text = format;
    size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, path);
    return text;
}

// Runs the Copy state with a user who answers the failure message; meanwhile also runs
// `during` on a thread of its own (null: nothing).
int RunFailing(Message* seen, const std::function<void()>& during = nullptr)
{
    Driver driver;
    Start(&driver, [&] { AnswerMessage(seen); });
    Driver other;
    if (during) Start(&other, during);
    int next = RunCopyState();
    CHECK(Join(&driver));
    if (during) CHECK(Join(&other));
    return next;
}

std::string Lower(std::string text)
{
    CharLowerBuffA(&text[0], (DWORD)text.size());
    return text;
}

// The test's strings; the added names keep their built-in texts (a table made before them).
void UseStrings()
{
    UseTestStrings();
}

}  // namespace

TEST_CASE("a source that cannot be read: the medium's message, everything undone, the Exit page")
{
    UseStrings();
    g_hwndMain = Background();
    std::string strings = RemoverStrings();
    const std::vector<DataFile> files = {{"game.exe", 5000}, {"music\\theme.ogg", 3 << 20}, {"music\\sea.ogg", 3 << 20},
                                         {"music\\storm.ogg", 3 << 20}, {"music\\calm.ogg", 3 << 20}};
    struct Case {
        const char* what;
        bool withTable;
        std::function<HANDLE(const Medium&)> before;   // a holder process to end afterwards, or null
        std::function<void(const Medium&)> during;
    } cases[] = {
        {"the uninstaller's table is missing", false, nullptr, nullptr},
        {"a source held open by another program", true,
         [](const Medium& m) { return testutil::HoldOpen(m.source + "\\data\\music\\sea.ogg"); }, nullptr},
    };
    for (const Case& c : cases) {
        std::string what = c.what;
        CAPTURE(what);
        Medium m = MakeMedium("fail_source", files, c.withTable ? &strings : nullptr);
        std::map<std::string, DWORD> sharedBefore = testutil::SharedDllValues();
        HANDLE holder = c.before ? c.before(m) : nullptr;
        Message seen;
        int next = RunFailing(&seen, c.during ? std::function<void()>([&] { c.during(m); }) : nullptr);
        if (holder) testutil::ReleaseHeld(holder);
        CHECK(seen.shown);
        CHECK(seen.text == szMediumUnreadable);
        CHECK(next == SETUP_EXIT);
        CHECK(g_setupState == SETUP_EXIT);
        CHECK_FALSE(testutil::Exists(m.dest));
        CHECK_FALSE(testutil::Exists(m.group));
        CheckCountsRestored(sharedBefore);
        CHECK(testutil::ProgramEntriesForLog(m.logPath).empty());
        ResetCopyState();
    }
}

TEST_CASE("a destination that runs out of directory entries: the write message, everything undone")
{
    UseStrings();
    g_hwndMain = Background();
    std::string strings = RemoverStrings();
    REQUIRE(testutil::Exists("U:\\"));
    std::vector<DataFile> files;
    for (int i = 0; i < 16; ++i) files.push_back({"level" + std::to_string(i) + ".dat", 100});
    Medium m = MakeMedium("fail_entries", files, &strings, "U:\\Game");
    std::map<std::string, DWORD> sharedBefore = testutil::SharedDllValues();
    Message seen;
    int next = RunFailing(&seen);
    CHECK(seen.shown);
    CHECK(seen.text == szCannotWrite);
    CHECK(next == SETUP_EXIT);
    CHECK_FALSE(testutil::Exists(m.dest));
    CheckCountsRestored(sharedBefore);
    ResetCopyState();
}

TEST_CASE("a player's file or folder where the game puts the other kind is kept, named, and the installation undone")
{
    UseStrings();
    g_hwndMain = Background();
    std::string strings = RemoverStrings();
    struct Case {
        const char* what;
        std::string inTheWay;    // below the destination
        bool folder;             // the player's item is a folder (holding a file)
        const char* message;
    } cases[] = {
        {"a file where the game's music folder goes", "music", false, szFileInTheWay},
        {"a folder where the game's readme goes", "Starfall.txt", true, szFolderInTheWay},
    };
    for (const Case& c : cases) {
        std::string what = c.what;
        CAPTURE(what);
        Medium m = MakeMedium("in_the_way", {{"Starfall.txt", 300}, {"music\\theme.ogg", 2000}, {"game.exe", 4000}},
                              &strings);
        std::string item = m.InDest(c.inTheWay);
        std::string mine = c.folder ? item + "\\notes.txt" : item;
        CreateDirectoryA(m.dest.c_str(), nullptr);
        if (c.folder) CreateDirectoryA(item.c_str(), nullptr);
        REQUIRE(testutil::IsFolder(m.dest));
        testutil::WriteFile(mine, "the player's");
        REQUIRE(testutil::ReadFile(mine) == "the player's");
        std::vector<std::string> before = TreeEntries(m.dest);
        std::map<std::string, DWORD> sharedBefore = testutil::SharedDllValues();
        Message seen;
        int next = RunFailing(&seen);
        CHECK(seen.shown);
        CHECK(Lower(seen.text) == Lower(WithPath(c.message, item)));
        CHECK(next == SETUP_EXIT);
        CHECK(testutil::ReadFile(mine) == "the player's");
        CHECK(TreeEntries(m.dest) == before);
        CHECK_FALSE(testutil::Exists(m.group));
        CheckCountsRestored(sharedBefore);
        ResetCopyState();
    }
}

TEST_CASE("a file in use left for the restart: Finish says a restart completes the installation")
{
    UseStrings();
    g_hwndMain = Background();
    std::string strings = RemoverStrings();
    Medium m = MakeMedium("restart_needed", {{"game.exe", 4000}, {"readme.txt", 100}}, &strings);
    CreateDirectoryA(m.dest.c_str(), nullptr);
    testutil::WriteFile(m.InDest("game.exe"), "the old game, running");
    HANDLE holder = testutil::HoldOpen(m.InDest("game.exe"));
    REQUIRE(holder != nullptr);
    int next = RunCopyState();
    testutil::ReleaseHeld(holder);
    CHECK(next == SETUP_FINISH);
    CHECK(g_restartNeeded == 1);
    char text[2048];
    std::string finish = FinishText(text, sizeof text);
    CHECK(finish.find(szFinish) == 0);
    CHECK(finish.find(szRestartNeeded) != std::string::npos);
    testutil::ClearPendingMoves();
    ResetCopyState();

    // Without a file in use, Finish says nothing of a restart.
    Medium again = MakeMedium("restart_not_needed", {{"game.exe", 4000}}, &strings);
    CHECK(RunCopyState() == SETUP_FINISH);
    CHECK(g_restartNeeded == 0);
    CHECK(std::string(FinishText(text, sizeof text)) == szFinish);
    ResetCopyState();
}
