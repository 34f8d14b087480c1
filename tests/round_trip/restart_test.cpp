// Round trips where something stands in the way: a file held open by another program during the
// installation or during the removal, and a folder that still holds a file of the user's own.
// What is left for the next restart is compared exactly: NT's pending moves, or the entries of
// wininit.ini on Windows 95 and 98.
#include <doctest/doctest.h>
#include <windows.h>

#include <algorithm>

#include "round_trip_fixture.h"
#include "test_util.h"

using namespace roundtrip;

namespace {

bool OnNt()
{
    return testutil::ExpectedPlatform() == 2;
}

std::string LastComponent(const std::string& path)
{
    return path.substr(path.rfind('\\') + 1);
}

std::string TempFolder()
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return folder;
}

// The wininit.ini text after the entries were appended to it.
std::string WithRestartEntries(const MachineState& before, const std::string& entries)
{
    return before.wininit + (before.wininitExists ? "" : "[Rename]") + entries;
}

MachineState Removed(const MachineState& before, const MachineState& installed, const Place& place)
{
    MachineState removed = before;
    removed.shared = installed.shared;
    ExpectChainReleased(removed, place);
    return removed;
}

}  // namespace

TEST_CASE("a target held open by another program is replaced at the next restart; the removal leaves that to the restart")
{
    // Windows 95 and 98 name the file by its short name at the restart, which gives back a long
    // name only when it already is its short name: a long-named file in use cannot be replaced.
    for (const char* name : {"game.exe", "Long Game Name.exe"}) {
        CAPTURE(name);
        Place p("held_install");
        const std::vector<Entry> data = {{name, "new game"}, {"readme.txt", "read me"}};
        MakeTree(p.src + "\\data", data);
        MakeTree(p.dest, {{name, "old game"}});
        std::string target = p.dest + "\\" + name;
        HANDLE holder = testutil::HoldOpen(target);
        REQUIRE(holder != nullptr);
        MachineState before = Snapshot(p.root);
        bool replaceable = OnNt() || Lower(LastComponent(ShortPath(target))) == Lower(name);

        InstallSession* session = OpenSession(p.log, p.src, p.dest);
        int result = InstallFiles(session, "data", "", INSTALL_SUBFOLDERS);
        CloseInstallLog(session);
        MachineState installed = Snapshot(p.root);

        MachineState expected = before;
        ExpectLogCreated(expected, before, p, installed);
        AddTree(expected, "dest", {{"readme.txt", "read me"}});   // the held file keeps its bytes
        if (!replaceable) {
            CHECK(result == INSTALL_CANNOT_WRITE);
        } else if (OnNt()) {
            CHECK(result == INSTALL_RESTART);
            // The new version, copied to the temporary folder, is moved onto the old file:
            // one operation, so the old file never goes without the new one.
            REQUIRE(installed.pending.size() == before.pending.size() + 2);
            std::string temp = installed.pending[before.pending.size()].substr(4);
            CHECK(Lower(temp).rfind(Lower(TempFolder()), 0) == 0);
            CHECK(testutil::ReadFile(temp) == "new game");
            for (const std::string& s : {NtName(temp), "!" + NtName(target)}) expected.pending.push_back(s);
        } else {
            CHECK(result == INSTALL_RESTART);
            size_t equals = installed.wininit.rfind('=');
            REQUIRE(equals != std::string::npos);
            std::string temp = installed.wininit.substr(equals + 1);
            CHECK(Lower(temp).rfind(Lower(ShortPath(TempFolder())), 0) == 0);
            CHECK(testutil::ReadFile(temp) == "new game");
            std::string shortTarget = ShortPath(target);
            expected.wininitExists = true;
            expected.wininit = WithRestartEntries(before, "\r\n" + shortTarget + "=" + temp);
        }
        CHECK(Differences(expected, installed) == "");
        // It existed before and is not shared: not the installation's to remove.
        std::vector<std::string> recorded = RecordedPaths(p.log);
        CHECK(std::count(recorded.begin(), recorded.end(), Lower(target)) == 0);

        RollBack(p.log);
        MachineState removed = Removed(before, expected, p);
        removed.pending = installed.pending;
        removed.wininitExists = installed.wininitExists;
        removed.wininit = installed.wininit;
        CHECK(Differences(removed, Snapshot(p.root)) == "");
        testutil::ReleaseHeld(holder);
    }
}

TEST_CASE("a recorded file held open during the removal is reported in use and deleted at the next restart")
{
    Place p("held_undo");
    const std::vector<Entry> data = {{"bin\\engine.dll", "engine"}, {"readme.txt", "read me"}};
    MakeTree(p.src + "\\data", data);
    MachineState before = Snapshot(p.root);
    InstallSession* session = OpenSession(p.log, p.src, p.dest);
    CHECK(InstallFiles(session, "data", "", INSTALL_SUBFOLDERS) == INSTALL_OK);
    CloseInstallLog(session);
    MachineState installed = Snapshot(p.root);

    std::string target = Lower(p.dest + "\\bin\\engine.dll");
    std::string bin = Lower(p.dest + "\\bin");
    std::string dest = Lower(p.dest);
    std::string shortTarget = ShortPath(target);
    HANDLE holder = testutil::HoldOpen(target);
    REQUIRE(holder != nullptr);
    UndoRecorder undo;
    Remove(p.log, &undo);
    testutil::ReleaseHeld(holder);

    // The write test knows nothing of platforms; what a folder still holds does.
    int folderStatus = OnNt() ? UNDO_IN_USE : UNDO_CANNOT_REMOVE;
    for (int pass = 0; pass < 2; ++pass) {
        CAPTURE(pass);
        REQUIRE(undo.Find(pass, target) != nullptr);
        CHECK(undo.Find(pass, target)->status == UNDO_IN_USE);
        CHECK(undo.Find(pass, bin)->status == (pass ? folderStatus : UNDO_OK));
        CHECK(undo.Find(pass, dest)->status == (pass ? folderStatus : UNDO_OK));
    }

    MachineState expected = Removed(before, installed, p);
    AddTree(expected, "dest", {{"bin\\engine.dll", "engine"}});
    if (OnNt()) {
        // The file and the folders it keeps are left for deletion at the restart.
        for (const std::string& path : {target, bin, dest}) {
            expected.pending.push_back(NtName(path));
            expected.pending.push_back(std::string());
        }
    } else {
        // Folders are never left to wininit.ini, and a folder that is not removable is left alone.
        expected.wininitExists = true;
        expected.wininit = WithRestartEntries(before, "\r\nNUL=" + shortTarget);
    }
    CHECK(Differences(expected, Snapshot(p.root)) == "");
}

TEST_CASE("a folder left holding a user's file stays with its folders above it; everything else goes")
{
    Place p("user_file");
    const std::vector<Entry> data = {{"docs\\manual.txt", "manual"}, {"docs\\old\\notes.txt", "old notes"}, {"game.exe", "game"}};
    MakeTree(p.src + "\\data", data);
    MachineState before = Snapshot(p.root);
    InstallSession* session = OpenSession(p.log, p.src, p.dest);
    CHECK(InstallFiles(session, "data", "", INSTALL_SUBFOLDERS) == INSTALL_OK);
    CloseInstallLog(session);
    MachineState installed = Snapshot(p.root);
    testutil::WriteFile(p.dest + "\\docs\\my notes.txt", "mine");

    UndoRecorder undo;
    Remove(p.log, &undo);
    std::string docs = Lower(p.dest + "\\docs");
    std::string dest = Lower(p.dest);
    // Not even NT's restart removes a folder that still holds a file: both stay, on both platforms.
    int folderStatus = UNDO_CANNOT_REMOVE;
    for (const UndoCall& call : undo.calls) {
        CAPTURE(call.path);
        CAPTURE(call.undo);
        // The detection pass comes before anything is removed, so it cannot know.
        bool blocked = call.undo && (call.path == docs || call.path == dest);
        CHECK(call.status == (blocked ? folderStatus : UNDO_OK));
    }
    CHECK(undo.Find(1, p.dest + "\\docs\\old") != nullptr);

    MachineState expected = Removed(before, installed, p);
    AddTree(expected, "dest", {{"docs\\my notes.txt", "mine"}});
    CHECK(Differences(expected, Snapshot(p.root)) == "");
}

namespace {

// Another program's replacement left for the restart, from a temporary-looking copy onto a file
// of its own: the removal of a game must leave it as it is.
void ScheduleForeignReplacement(const Place& p)
{
    std::string copy = p.root + "\\1234abcd.tmp";
    std::string target = p.root + "\\other.dll";
    testutil::WriteFile(copy, "other new");
    testutil::WriteFile(target, "other old");
    if (OnNt()) {
        REQUIRE(MoveFileExA(copy.c_str(), target.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
        return;
    }
    std::string text = testutil::ReadFile(WininitPath());
    if (text.empty()) text = "[Rename]";
    testutil::WriteFile(WininitPath(), text + "\r\n" + ShortPath(target) + "=" + ShortPath(copy));
}

}  // namespace

TEST_CASE("a removal before the restart takes back the replacement a reinstall left for it, and its temporary copy")
{
    // The game may still run when it is removed: then its file is deleted at the restart instead.
    // Its file may be gone already (deleted by the player): its replacement is taken back all the same.
    struct Case {
        const char* what;
        bool heldDuringRemoval, deletedBefore;
        const char* place;
    } cases[] = {
        {"the game ended", false, false, "held_reinstall"},
        {"the game still running", true, false, "held_reinstall_removal"},
        {"the game's file deleted before the removal", false, true, "held_reinstall_deleted"},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.what));
        const bool heldDuringRemoval = c.heldDuringRemoval;
        Place p(c.place);
        MakeTree(p.src + "\\data", {{"game.exe", "game 1"}, {"readme.txt", "read me"}});
        ScheduleForeignReplacement(p);
        MachineState before = Snapshot(p.root);

        InstallSession* session = OpenSession(p.log, p.src, p.dest);
        CHECK(InstallFiles(session, "data", "", INSTALL_SUBFOLDERS) == INSTALL_OK);
        CloseInstallLog(session);
        std::string target = p.dest + "\\game.exe";
        HANDLE holder = testutil::HoldOpen(target);
        REQUIRE(holder != nullptr);
        testutil::WriteFile(p.src + "\\data\\game.exe", "game 2");
        session = OpenSession(p.log, p.src, p.dest);
        CHECK(InstallFiles(session, "data", "", INSTALL_SUBFOLDERS) == INSTALL_RESTART);
        CloseInstallLog(session);
        MachineState reinstalled = Snapshot(p.root);

        // The new version waits in a temporary copy for the restart.
        std::string temp;
        if (OnNt()) {
            REQUIRE(reinstalled.pending.size() == before.pending.size() + 2);
            temp = reinstalled.pending[before.pending.size()].substr(4);
        } else {
            size_t equals = reinstalled.wininit.rfind('=');
            REQUIRE(equals != std::string::npos);
            temp = reinstalled.wininit.substr(equals + 1);
            temp = temp.substr(0, temp.find_first_of("\r\n"));
        }
        REQUIRE(testutil::ReadFile(temp) == "game 2");

        if (!heldDuringRemoval) testutil::ReleaseHeld(holder);
        if (c.deletedBefore) REQUIRE(DeleteFileA(target.c_str()));
        UndoRecorder undo;
        Remove(p.log, &undo);
        if (heldDuringRemoval) testutil::ReleaseHeld(holder);

        CHECK_FALSE(testutil::Exists(temp));
        MachineState expected = before;
        AddTree(expected, "src", {{"data\\game.exe", "game 2"}});
        std::string lowerTarget = Lower(target);
        if (heldDuringRemoval) {
            AddTree(expected, "dest", {{"game.exe", "game 1"}});
            if (OnNt()) {
                for (const std::string& path : {lowerTarget, Lower(p.dest)}) {
                    expected.pending.push_back(NtName(path));
                    expected.pending.push_back(std::string());
                }
            } else {
                expected.wininit = before.wininit + "\r\nNUL=" + ShortPath(lowerTarget);
            }
        }
        MachineState removed = Snapshot(p.root);
        expected.shared = removed.shared;   // the counting has tests of its own
        CHECK(Differences(expected, removed) == "");
    }
}
