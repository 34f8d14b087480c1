// A removal whose log is damaged, or names what is not the game's: the remover says so, with
// what it can still remove, before it removes anything, and the player chooses. The test table
// has none of the names added for this, so the remover shows its built-in English texts.
#include <doctest/doctest.h>
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "remover_added_strings.h"
#include "gui_driver.h"
#include "install_log.h"
#include "installation.h"
#include "remover_run.h"
#include "test_util.h"

namespace {

enum { GO_ON = 1001, CANCEL = 1002, TEXT = 1003, TEXT2 = 1004, LIST = 1005 };

std::string BuiltIn(const char* name)
{
    for (const AddedString& s : RemoverAddedStrings)
        if (std::string(s.name) == name) return s.english;
    FAIL("no added string " << name);
    return "";
}

void Confirm(RemoverRun* run)
{
    HWND box = WaitForRemoverBox(run);
    REQUIRE_MESSAGE(box, "no confirmation");
    CHECK(ReadBox(box).text == WithName(TableText("szDeleteQ")));
    Answer(box, IDYES);
}

// The DAMAGED dialog, once it is up and has its texts.
HWND WaitForDamaged(RemoverRun* run)
{
    HWND d = WaitForRemoverDialog(run, TableText("szWarning"));
    REQUIRE_MESSAGE(d, "no DAMAGED dialog");
    REQUIRE(GetDlgItem(d, LIST));
    REQUIRE(GetDlgItem(d, TEXT2));
    return d;
}

std::string Documents()
{
    LPITEMIDLIST list = nullptr;
    char path[MAX_PATH] = "";
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &list)) && list) {
        SHGetPathFromIDListA(list, path);
        CoTaskMemFree(list);
    }
    return path;
}

// Cuts the log's body to the given share of it: the records after the cut are lost.
void Truncate(const Installation& in, unsigned percent)
{
    std::string bytes = testutil::ReadFile(in.logPath);
    REQUIRE(bytes.size() > LOG_SIGNATURE_LENGTH);
    bytes.resize(LOG_SIGNATURE_LENGTH + (bytes.size() - LOG_SIGNATURE_LENGTH) * percent / 100);
    testutil::WriteFile(in.logPath, bytes);
}

}  // namespace

TEST_CASE("a damaged log: told before anything is removed; Cancel changes nothing")
{
    std::string table = Scrambled(PlainTable());
    Installation in = Install("damaged_cancel", &table);
    Truncate(in, 60);
    Snapshot before = TakeSnapshot(in);

    RemoverRun run;
    StartFromLink(&run, in);
    Confirm(&run);
    HWND d = WaitForDamaged(&run);
    CHECK(testutil::ItemText(d, TEXT) == WithName(BuiltIn("szLogDamaged")));
    std::string removable = testutil::ItemText(d, TEXT2);
    CHECK(removable.find(" items can still be removed") != std::string::npos);
    CHECK(testutil::ItemText(d, GO_ON) == TableText("szUninstall"));
    CHECK(testutil::ItemText(d, CANCEL) == TableText("szCancel"));
    // Nothing is removed while the question is open.
    Snapshot asked = TakeSnapshot(in);
    CHECK(asked.entries == before.entries);
    CHECK(asked.shared == before.shared);
    Answer(d, CANCEL);
    REQUIRE(WaitForEnd(&run));

    Snapshot after = TakeSnapshot(in);
    CHECK(after.entries == before.entries);
    CHECK(after.shared == before.shared);
    CheckTempCleanedUp(run);
}

TEST_CASE("a damaged log, removal chosen: what the log still names goes, the uninstall program and the log last")
{
    std::string table = Scrambled(PlainTable());
    Installation in = Install("damaged_go_on", &table);
    Truncate(in, 60);

    RemoverRun run;
    StartFromLink(&run, in);
    Confirm(&run);
    Answer(WaitForDamaged(&run), GO_ON);
    // What the lost part named keeps its folders: they are listed as left.
    HWND errors = WaitForRemoverDialog(&run, TableText("szInformation"));
    REQUIRE(errors);
    Answer(errors, GetDlgItem(errors, 1010) ? 1010 : IDOK);
    REQUIRE(WaitForEnd(&run));

    CHECK_FALSE(testutil::Exists(in.logPath));
    CHECK_FALSE(testutil::Exists(in.launcher));
    CHECK_FALSE(testutil::Exists(in.InDest("game.exe")));   // named early in the log
    CheckTempCleanedUp(run);
    testutil::RemoveTree(in.dest);
    testutil::RemoveTree(in.groupFolder);
}

TEST_CASE("a log that names what is not the game's: the items are listed and left alone, the game removed")
{
    std::string table = Scrambled(PlainTable());
    Installation in = Install("foreign_items", &table);
    std::string documents = Documents();
    REQUIRE(!documents.empty());
    CreateDirectoryA(documents.c_str(), nullptr);
    std::string thesis = documents + "\\gitest thesis.doc";
    testutil::WriteFile(thesis, "my thesis");
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    std::string winIni = std::string(windows) + "\\win.ini";
    REQUIRE(testutil::Exists(winIni));
    std::string winIniBefore = testutil::ReadFile(winIni);
    for (const std::string& path : {thesis, winIni}) {
        char stamp[17];
        std::string escaped;
        for (char c : path) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        std::string record = std::string(MakeTimestamp(stamp)) + ":delete::\"" + escaped + "\"";
        REQUIRE(AppendRecordToFile(in.logPath.c_str(), LOG_TYPE_SCRAMBLED, record.c_str()) == LOG_OK);
    }

    RemoverRun run;
    StartFromLink(&run, in);
    Confirm(&run);
    HWND d = WaitForDamaged(&run);
    CHECK(testutil::ItemText(d, TEXT) == WithName(BuiltIn("szLogForeign")));
    CHECK(testutil::ListBoxItems(d, LIST).size() == 2);
    CHECK(testutil::ReadFile(thesis) == "my thesis");
    Answer(d, GO_ON);
    HWND box = WaitForRemoverBox(&run);
    REQUIRE_MESSAGE(box, "no final message");
    CHECK(ReadBox(box).text == WithName(TableText("szDeleted")));
    Answer(box, IDOK);
    REQUIRE(WaitForEnd(&run));

    CheckRemoved(in);
    CHECK(testutil::ReadFile(thesis) == "my thesis");
    CHECK(testutil::ReadFile(winIni) == winIniBefore);
    testutil::RemoveTree(thesis);
}
