// The install worker run as the Copy state runs it, with the copy page open and a second
// thread playing the user: a whole installation (its log, its Start-menu group, its uninstall
// link, which then removes it), the counting run against what is installed, a quit confirmed
// during a large file and one answered No, a disk that runs full, and a destination where no
// log can be created.
#include <doctest/doctest.h>
#include <windows.h>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "copy_fixture.h"
#include "copy_page.h"
#include "gui_driver.h"
#include "install_session.h"
#include "install_worker.h"
#include "installation.h"
#include "log_reader.h"
#include "page_loop.h"
#include "paths.h"
#include "setup_added_strings.h"
#include "program_entries.h"
#include "remover_run.h"
#include "setup_ids.h"
#include "setup_strings.h"
#include "shell_links.h"
#include "shortcuts.h"
#include "test_util.h"
#include "wizard_state.h"

namespace {

// A path ending in a backslash is an empty folder. The folder within a folder tests that parents
// are recorded first, and the 70000 bytes of b.dll are more than one chunk of 65536.
const std::vector<DataFile> kSmallTree = {
    {"game.exe", 3000},       {"help.txt", 100},     {"bin\\a.dll", 700}, {"bin\\b.dll", 70000},
    {"levels\\level1.dat", 500}, {"levels\\maps\\map1.dat", 400}, {"empty\\", 0},
};

// Paths are compared in lower case, because Windows ignores case in file names and the log or a
// link may spell a path differently from the test.
std::string Lowered(std::string text)
{
    return logread::Lower(text);
}

// Uses the cluster size of C:, so totals built with it hold only for a destination on that drive.
unsigned SpaceOnC(unsigned size)
{
    return GetSpaceOnDisk(size, GetClusterSize("C:\\"));
}

// The launcher setup carries (this program carries setup's resources).
std::string LauncherBytes()
{
    return testutil::ReadFile(testutil::BuildPath("uninstall/uninstall.exe"));
}

// Data files of the medium arrived whole in the destination.
void CheckDataInstalled(const Medium& m)
{
    // Files above 1 MB (1048576 bytes) are compared by size alone; smaller ones are compared byte
    // for byte with the contents made for their path.
    for (const DataFile& f : m.files) {
        CAPTURE(f.path);
        // The backslash marks a folder and has to be cut off before asking for it.
        if (f.path.back() == '\\') {
            CHECK(testutil::IsFolder(m.InDest(f.path.substr(0, f.path.size() - 1))));
            continue;
        }
        if (f.size > (1u << 20)) CHECK(GetFileSizeBySearch(m.InDest(f.path).c_str()) == f.size);
        else CHECK(testutil::ReadFile(m.InDest(f.path)) == FileBytes(f.path, f.size));
    }
}

// Both names are kept because they serve different ends: file opens the entry and decides its
// place in the menu, base tells which entry it is.
struct GroupEntry {
    std::string file;   // name in the group folder
    std::string base;   // the name without the menu order prefix
};

// The group's entries as the Start menu sorts them.
std::vector<GroupEntry> GroupInMenuOrder(const std::string& group)
{
    // Only leading spaces and 0xA0 characters are taken for the prefix; spaces inside a name stay.
    std::vector<GroupEntry> entries;
    for (const std::string& name : TreeEntries(group)) {
        size_t start = 0;
        while (start < name.size() && (name[start] == ' ' || (unsigned char)name[start] == 0xA0)) ++start;
        entries.push_back({name, name.substr(start)});
    }
    // The order comes from the full name with its prefix, since the prefix is what moves an entry.
    // The extension is cut off at the last dot, so .lnk and .url have no say in the order.
    std::sort(entries.begin(), entries.end(), [](const GroupEntry& a, const GroupEntry& b) {
        std::string x = a.file.substr(0, a.file.rfind('.')), y = b.file.substr(0, b.file.rfind('.'));
        return CompareMenuNames(x.c_str(), y.c_str()) < 0;
    });
    return entries;
}

// Filled in by the driver thread and read after it has been joined. The two percentages start out
// different, so a run that never sampled them fails the comparison instead of passing as equal.
struct QuitRun {
    HWND page = nullptr, question = nullptr;
    unsigned sizeAtQuestion = 0, sizeHeld = 0, largestAfterAnswer = 0;
    int percentAtQuestion = -1, percentHeld = -2;
    bool pageClosed = false;
};

// Waits for the question that Cancel, pressed while the large file is under way, brings;
// checks that the copy holds still while it is open, answers, and follows the file until the
// page closes.
void QuitDuringLargeFile(const Medium& m, const std::string& largeFile, int answer, QuitRun* seen)
{
    // Runs on the driver thread, since the test's own thread is busy with the page. If the page or
    // the question does not come, it returns early, and the test finds question still null.
    HWND page = WaitForOwnDialog(szCopyTitle);
    seen->page = page;
    if (!page) return;
    std::string target = m.InDest(largeFile);
    HWND q = WaitForMessageDialog(szAskToQuit);
    seen->question = q;
    if (!q) return;
    Sleep(100);   // a chunk under way when the question came may still land
    seen->sizeAtQuestion = SizeOf(target);
    seen->percentAtQuestion = g_progressPercent;
    // Two samples 400 ms apart: a copy that was not held would move on in that time.
    Sleep(400);
    seen->sizeHeld = SizeOf(target);
    seen->percentHeld = g_progressPercent;
    testutil::ClickButton(q, answer);
    DWORD start = GetTickCount();
    while (IsWindow(page) && GetTickCount() - start < 30000) {
        // The largest size is kept rather than the last one, because a rollback deletes the file
        // before the page closes and its final size would say nothing.
        unsigned size = SizeOf(target);
        if (size > seen->largestAfterAnswer) seen->largestAfterAnswer = size;
        Sleep(1);
    }
    seen->pageClosed = !IsWindow(page);
}

// Gathered by the driver thread while the message is open and checked by the test afterwards, so
// that failed checks are raised on the test's own thread.
struct FailureRun {
    HWND page = nullptr, message = nullptr, owner = nullptr;
    std::string text, caption, button;
    bool pageHidden = false, pageClosed = false;
};

// This process's top-level window with the title, visible or not.
HWND FindOwnWindow(const std::string& title)
{
    // Visibility is not asked for, since the page is hidden when this looks for it.
    for (const testutil::TopWindow& w : testutil::TopLevelWindows())
        if (w.processId == GetCurrentProcessId() && w.title == title) return w.window;
    return nullptr;
}

// Waits for the message the page shows before it closes (whatever it says, so that the page
// can close) and answers it.
void AnswerFailure(FailureRun* seen)
{
    HWND d = nullptr;
    DWORD start = GetTickCount();
    while (!d && GetTickCount() - start < 30000) {
        // A dialog is known by its message text control, not by its wording. An unexpected message
        // is thus answered too, and the test fails on its text instead of hanging.
        for (HWND w : testutil::DialogsOf(GetCurrentProcessId()))
            if (GetDlgItem(w, IDC_MESSAGE_TEXT)) d = w;
        Sleep(5);
    }
    seen->message = d;
    if (!d) return;
    // Everything is read before the button is pressed, because the click closes the dialog and its
    // texts and owner are gone with it.
    seen->text = testutil::ItemText(d, IDC_MESSAGE_TEXT);
    seen->caption = testutil::WindowText(d);
    seen->button = testutil::ItemText(d, IDC_FIRST_BUTTON);
    seen->owner = GetWindow(d, GW_OWNER);
    HWND page = FindOwnWindow(szCopyTitle);
    seen->page = page;
    // A page that no longer exists counts as hidden here, and as closed below.
    seen->pageHidden = !page || !IsWindowVisible(page);
    testutil::ClickButton(d, IDC_FIRST_BUTTON);
    seen->pageClosed = !page || testutil::WaitUntilGone(page, 10000);
}

void CheckFailureShown(const FailureRun& seen, const char* text)
{
    // Without a message the other fields hold only their starting values, so the test stops here.
    REQUIRE_MESSAGE(seen.message, "no message");
    CHECK(seen.text == text);
    CHECK(seen.caption == szInformation);
    CHECK(seen.button == szOK);
    // The owner must be the main window: the page is hidden and about to close, and a dialog owned
    // by it would go with it.
    CHECK(seen.owner == g_hwndMain);
    CHECK(seen.pageHidden);
    CHECK(seen.pageClosed);
}

}  // namespace

TEST_CASE("a whole installation: its records in order, the group in menu order, the uninstall link, which removes it all")
{
    UseTestStrings();
    g_hwndMain = Background();
    std::string strings = RemoverStrings();
    Medium m = MakeMedium("whole", kSmallTree, &strings);
    // Taken before the run, so that the end of the test can tell whether the removal brought the
    // shared counts back to the same values.
    std::map<std::string, DWORD> sharedBefore = testutil::SharedDllValues();
    char handler[MAX_PATH];
    REQUIRE(FindOpenCommand(".url", handler) == 1);   // a fresh prefix opens .url files

    CHECK(RunCopyState() == SETUP_FINISH);
    CHECK(g_setupState == SETUP_FINISH);
    CHECK(g_cancelled == 0);

    CheckDataInstalled(m);
    CHECK(testutil::ReadFile(m.launcher) == LauncherBytes());
    CHECK(testutil::ReadFile(m.strings) == strings);

    // The Start-menu group lists game, help, uninstaller and the two web sites in this order.
    std::vector<GroupEntry> group = GroupInMenuOrder(m.group);
    // The lines below index up to group[4], so a wrong number has to stop the test here.
    REQUIRE(group.size() == 5);
    CHECK(group[0].base == std::string(szPlay) + ".lnk");
    CHECK(group[1].base == std::string(szTechnicalHelp) + ".lnk");
    CHECK(group[2].base == std::string(szUninstall) + ".lnk");
    CHECK(group[3].base == std::string(szVexoWebsite) + ".url");
    CHECK(group[4].base == std::string(szDovrakWebsite) + ".url");
    CHECK(group[0].file != group[0].base);   // the names needed prefixes to sort so

    testutil::LinkInfo game = testutil::ReadLink(m.group + "\\" + group[0].file);
    CHECK(Lowered(game.target) == Lowered(m.InDest("game.exe")));
    CHECK(Lowered(game.workingFolder) == Lowered(m.dest));
    CHECK(game.arguments.empty());
    CHECK(Lowered(game.icon) == Lowered(m.InDest("game.exe")));
    CHECK(game.iconIndex == 0);
    testutil::LinkInfo help = testutil::ReadLink(m.group + "\\" + group[1].file);
    CHECK(Lowered(help.target) == Lowered(m.InDest("help.txt")));
    CHECK(help.arguments.empty());
    testutil::LinkInfo remover = testutil::ReadLink(m.group + "\\" + group[2].file);
    CHECK(Lowered(remover.target) == Lowered(m.launcher));
    CHECK(remover.arguments == m.logPath);   // the whole log path, without quotes
    CHECK(testutil::ReadFile(m.group + "\\" + group[3].file) == "[InternetShortcut]\r\nURL=http://vexo.example/\r\n");
    CHECK(testutil::ReadFile(m.group + "\\" + group[4].file) == "[InternetShortcut]\r\nURL=http://dovrak.example/\r\n");

    // The log: the uninstall folder's chain and the log, the launcher, strings.dat, the entry
    // in the list of installed programs (so that an installation cut short is listed), the
    // data tree (folders before their contents), the group folder, the three links, the two
    // sites.
    std::vector<std::string> records;
    for (const std::string& p : logread::RecordPaths(m.logPath)) records.push_back(Lowered(p));
    // The folders down to the uninstall folder come first because they must exist before the log
    // can be created in it. With the launcher and the table this makes seven; the registry key
    // added below is the eighth.
    std::vector<std::string> head = {"c:\\gitest", m.root, m.dest, m.uninstall, m.logPath, m.launcher, m.strings};
    std::vector<std::string> data;
    // The expected data records are derived from the medium's own tree. Folders are listed there
    // with a trailing backslash, which the log leaves out.
    for (const std::string& e : TreeEntries(m.source + "\\data"))
        data.push_back(Lowered(m.InDest(e.back() == '\\' ? e.substr(0, e.size() - 1) : e)));
    std::vector<testutil::ProgramEntry> entries = testutil::ProgramEntriesForLog(m.logPath);
    // Exactly one entry may point at this log; its key name, taken from the registry, completes
    // the expected record.
    REQUIRE(entries.size() == 1);
    head.push_back(Lowered(std::string("HKEY_LOCAL_MACHINE\\") + testutil::kProgramListKey + "\\" + entries[0].key));
    std::vector<std::string> tail = {m.group};
    for (const GroupEntry& e : group) tail.push_back(m.group + "\\" + e.file);
    // For this tree 8 records at the head, 10 for the data (six files and four folders) and 6 for
    // the group make 24. The equality also keeps the index ranges below within the list.
    REQUIRE(records.size() == head.size() + data.size() + tail.size());
    for (size_t i = 0; i < head.size(); ++i) {
        CAPTURE(i);
        CHECK(records[i] == Lowered(head[i]));
    }
    std::vector<std::string> dataRecords(records.begin() + head.size(), records.begin() + head.size() + data.size());
    // The order in which the tree is walked is left open, so both lists are sorted before they are
    // compared. What the order must fulfil is tested separately in the next loop.
    std::vector<std::string> sortedRecords = dataRecords, sortedData = data;
    std::sort(sortedRecords.begin(), sortedRecords.end());
    std::sort(sortedData.begin(), sortedData.end());
    CHECK(sortedRecords == sortedData);
    for (size_t i = 0; i < dataRecords.size(); ++i) {
        std::string parent = dataRecords[i].substr(0, dataRecords[i].rfind('\\'));
        // Items directly in the destination are passed over: their parent is recorded at the head,
        // not among the data records.
        if (parent == Lowered(m.dest)) continue;
        CAPTURE(dataRecords[i]);
        int at = logread::RecordIndex(dataRecords, parent);
        CHECK(at >= 0);
        // A folder has to be recorded before its contents, so that the log read backwards names
        // the contents first and the folder is empty when its turn comes.
        CHECK(at < (int)i);
    }
    size_t t = head.size() + data.size();
    CHECK(records[t] == Lowered(m.group));
    // The links in the worker's order: game, help, uninstaller; then the sites.
    for (int i = 0; i < 5; ++i) {
        CAPTURE(i);
        CHECK(records[t + 1 + i] == Lowered(m.group + "\\" + group[i].file));
    }
    // The last record of the head, index 7, is the registry key. Its kind must tell the
    // uninstaller to delete a key and not a file.
    CHECK(RecordKind(logread::ReadLog(m.logPath).lines[head.size() - 1].c_str()) == RECORD_REG_DELETE_KEY);

    // The link is opened by its real file name, prefix included, which is how the player would
    // start the uninstaller.
    RemoveThroughLink(m, m.group + "\\" + group[2].file);
    CheckNothingLeft(m, sharedBefore);
}

TEST_CASE("without a program for .url files no Internet shortcut is made or recorded")
{
    UseTestStrings();
    g_hwndMain = Background();
    std::string strings = RemoverStrings();
    Medium m = MakeMedium("no_url", {{"game.exe", 100}, {"help.txt", 10}}, &strings);
    // The value is saved because the registry outlives the test, and later tests need .url files
    // to open again.
    std::string urlClass = testutil::RegGet(HKEY_CLASSES_ROOT, ".url", "");
    HKEY key;
    REQUIRE(RegOpenKeyExA(HKEY_CLASSES_ROOT, ".url", 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS);
    REQUIRE(RegDeleteValueA(key, "") == ERROR_SUCCESS);
    char handler[MAX_PATH];
    CHECK(FindOpenCommand(".url", handler) == 0);

    CHECK(RunCopyState() == SETUP_FINISH);
    // Restored before the results are looked at. Between the deletion and this line only CHECK is
    // used, which does not leave the test, so the value comes back even when a check fails. The
    // length includes the closing zero, as REG_SZ data should.
    RegSetValueExA(key, "", 0, REG_SZ, (const BYTE*)urlClass.c_str(), (DWORD)strlen(urlClass.c_str()) + 1);
    RegCloseKey(key);

    std::vector<std::string> entries = TreeEntries(m.group);
    // What remains are the links to the game, the help and the uninstaller.
    CHECK(entries.size() == 3);
    for (const std::string& e : entries) CHECK(e.substr(e.size() - 4) == ".lnk");
    // A site that was recorded but not made would leave the log naming a file that does not exist,
    // so the log is searched as well.
    for (const std::string& p : logread::RecordPaths(m.logPath)) CHECK(Lowered(p).find(".url") == std::string::npos);
    CHECK(FindOpenCommand(".url", handler) == 1);
}

TEST_CASE("the progress the page shows reaches exactly 100% and never goes back; the count is what gets installed")
{
    UseTestStrings();
    g_hwndMain = Background();
    std::string strings = RemoverStrings();
    std::vector<DataFile> files = kSmallTree;
    // 4000000 bytes are about 61 chunks of 65536, enough to move the bar in many small steps.
    files.push_back({"movies\\intro.avi", 4000000});
    Medium m = MakeMedium("progress", files, &strings);

    unsigned count = CountInstallBytes();
    // The counting run makes nothing.
    CHECK_FALSE(testutil::Exists(m.dest));
    CHECK_FALSE(testutil::Exists(m.group));
    CHECK(testutil::ProgramEntriesForLog(m.logPath).empty());
    // The launcher counts with its plain size and the table with the space it takes on the drive.
    // Folders add nothing to the sum.
    unsigned expected = GetResourceSize("EXECUTABLE", "UNINSTALLER") + 8000 + SpaceOnC((unsigned)strings.size());
    for (const DataFile& f : files)
        if (f.path.back() != '\\') expected += SpaceOnC(f.size);
    CHECK(GetResourceSize("EXECUTABLE", "UNINSTALLER") == LauncherBytes().size());
    CHECK(count == expected);

    // The callback divides by this total, so it has to be set before the copy begins.
    g_totalBytes = count;
    ProgressLog log;
    StartProgressLog(&log);
    CHECK(RunCopyStateAfterPageOpens() == SETUP_FINISH);
    StopProgressLog();

    // Stops the test when too little was logged; the loop and the calls of back() below need
    // entries to work on.
    REQUIRE(log.fractions.size() > 10);
    for (size_t i = 1; i < log.fractions.size(); ++i) {
        CAPTURE(i);
        CHECK(log.fractions[i] >= log.fractions[i - 1]);
        CHECK(log.percents[i] >= log.percents[i - 1]);
    }
    // Only a running total that reaches the counted one ends at exactly the whole. A count that
    // was too high would leave the bar short of it.
    CHECK(log.fractions.back() == 0x10000);
    CHECK(log.percents.back() == 100);
    // Shown on the way (the large file moves the bar chunk by chunk), not only at the end.
    std::vector<int> between;
    // Gathers the percentages strictly between 0 and 100, with a value that repeats in a row taken
    // once.
    for (int p : log.percents)
        if (p > 0 && p < 100 && (between.empty() || between.back() != p)) between.push_back(p);
    CHECK(between.size() >= 5);

    // What the installing run put on disk takes exactly the counted space.
    unsigned installed = (unsigned)LauncherBytes().size() + 8000 +
                         SpaceOnC(GetFileSizeBySearch(m.strings.c_str()));
    for (const std::string& e : TreeEntries(m.dest)) {
        // The uninstall folder is left out because its launcher and table are already in the
        // starting sum; counting them here would add them twice.
        if (e.back() == '\\' || e.compare(0, 10, "uninstall\\") == 0) continue;
        installed += SpaceOnC(GetFileSizeBySearch(m.InDest(e).c_str()));
    }
    CHECK(installed == count);
    CheckDataInstalled(m);
}

TEST_CASE("counting runs: an empty data tree, a missing uninstaller table, a quit confirmed meanwhile")
{
    UseTestStrings();
    g_hwndMain = Background();
    std::string strings = RemoverStrings();
    unsigned launcher = GetResourceSize("EXECUTABLE", "UNINSTALLER");
    REQUIRE(launcher > 0);
    CHECK(GetResourceSize("EXECUTABLE", "NO_SUCH_RESOURCE") == 0);

    SUBCASE("an empty data tree: the launcher, 8000 and the table")
    {
        Medium m = MakeMedium("count_empty", {}, &strings);
        CHECK(CountInstallBytes() == launcher + 8000 + SpaceOnC((unsigned)strings.size()));
        CHECK_FALSE(testutil::Exists(m.dest));
        CHECK_FALSE(testutil::Exists(m.group));
        CHECK(testutil::ProgramEntriesForLog(m.logPath).empty());
    }
    SUBCASE("no uninst_e.dat: counted without it (installing without it fails: failure_test.cpp)")
    {
        Medium m = MakeMedium("count_no_table", {{"game.exe", 100}}, nullptr);
        // The missing table simply adds nothing: the count succeeds with the launcher, 8000 and
        // the one file.
        CHECK(CountInstallBytes() == launcher + 8000 + SpaceOnC(100));
        CHECK_FALSE(testutil::Exists(m.dest));
    }
    SUBCASE("a counting run while a quit is confirmed fails")
    {
        Medium m = MakeMedium("count_quit", {{"game.exe", 100}}, &strings);
        // Set before the run begins, so the first step-complete report already abandons the count.
        g_cancelled = 1;
        CHECK(CountInstallBytes() == 0xFFFFFFFF);
        // Starts with a value that differs from the expected one, so the check proves that the
        // worker wrote it. The worker returns 0 even for a failed count; the failure is told
        // through this result alone.
        unsigned result = 1;
        CHECK(InstallWorker(&result) == 0);
        CHECK(result == 0xFFFFFFFF);
        CHECK_FALSE(testutil::Exists(m.dest));
        // The confirmed quit is global and would make the following test's run fail as well.
        ResetCopyState();
    }
}

TEST_CASE("quit confirmed during a large file: the copy holds, stops within a chunk, and everything is rolled back")
{
    UseTestStrings();
    g_hwndMain = Background();
    std::string strings = RemoverStrings();
    // 48 MB are 768 chunks of 65536, so that Cancel can be pressed and the question answered long
    // before the file is complete.
    const unsigned large = 48u << 20;
    Medium m = MakeMedium("quit_yes", {{"big.bin", large}, {"zz\\after.txt", 100}}, &strings);
    std::map<std::string, DWORD> sharedBefore = testutil::SharedDllValues();
    g_totalBytes = CountInstallBytes();

    QuitRun seen;
    Driver driver;
    // Set up before the page opens. It presses Cancel once the file is under way, and the driver
    // below only waits for the question this brings.
    CancelWhenUnderWay press(m.InDest("big.bin"));
    Start(&driver, [&] { QuitDuringLargeFile(m, "big.bin", IDC_FIRST_BUTTON, &seen); });
    int next = RunCopyStateAfterPageOpens();
    // The driver writes to seen from its own thread, so it must have ended before any of it is
    // read.
    REQUIRE(Join(&driver));

    REQUIRE(press.pressed);
    CHECK(press.sizeAtPress < large);
    REQUIRE(seen.question);
    // Shows that the hold began in the middle of the file; with the file already complete, equal
    // sizes would prove nothing.
    CHECK(seen.sizeAtQuestion < large);
    CHECK(seen.sizeHeld == seen.sizeAtQuestion);
    CHECK(seen.percentHeld == seen.percentAtQuestion);
    // After the Yes, the chunk that was held may still be written, but no second one: at most
    // 65536 bytes more.
    CHECK(seen.largestAfterAnswer <= seen.sizeHeld + 65536);
    CHECK(seen.pageClosed);
    CHECK(next == SETUP_EXIT);
    CHECK(g_setupState == SETUP_EXIT);
    CHECK(g_cancelled == 1);
    CheckNothingLeft(m, sharedBefore);
}

TEST_CASE("quit then No during a large file: the copy holds while asked, then goes on and finishes")
{
    UseTestStrings();
    g_hwndMain = Background();
    std::string strings = RemoverStrings();
    const unsigned large = 48u << 20;
    Medium m = MakeMedium("quit_no", {{"big.bin", large}, {"zz\\after.txt", 100}}, &strings);
    g_totalBytes = CountInstallBytes();

    QuitRun seen;
    Driver driver;
    CancelWhenUnderWay press(m.InDest("big.bin"));
    // The same driver as for Yes, but it presses the second button, which is No.
    Start(&driver, [&] { QuitDuringLargeFile(m, "big.bin", IDC_SECOND_BUTTON, &seen); });
    int next = RunCopyStateAfterPageOpens();
    REQUIRE(Join(&driver));

    REQUIRE(press.pressed);
    CHECK(press.sizeAtPress < large);
    REQUIRE(seen.question);
    CHECK(seen.sizeAtQuestion < large);
    CHECK(seen.sizeHeld == seen.sizeAtQuestion);
    CHECK(seen.pageClosed);
    CHECK(next == SETUP_FINISH);
    CHECK(g_setupState == SETUP_FINISH);
    CHECK(g_cancelled == 0);
    // Besides g_cancelled staying 0, the question's flag must be cleared, since the callback holds
    // the copy for as long as it is set.
    CHECK(g_quitAsked == 0);
    // The large file is compared by size only, but after.txt by its contents, which shows that the
    // run went on past the file that was held.
    CheckDataInstalled(m);
    CHECK(TreeEntries(m.group).size() == 5);
}

TEST_CASE("a disk that runs full during the copy: the message, a rollback, the Exit page, nothing left")
{
    UseTestStrings();
    g_hwndMain = Background();
    std::string strings = RemoverStrings();
    std::map<std::string, DWORD> sharedBefore;
    std::string filler = "T:\\filler.bin";

    SUBCASE("in the data tree")
    {
        // Three files of 400000 bytes need 1200000, more than the 1048576 bytes of the drive, so
        // the space runs out within the data tree, after the log and the launcher are in place.
        Medium m = MakeMedium("full_data", {{"one.bin", 400000}, {"two.bin", 400000}, {"three.bin", 400000}},
                              &strings, "T:\\Game");
        sharedBefore = testutil::SharedDllValues();
        FailureRun seen;
        Driver driver;
        Start(&driver, [&] { AnswerFailure(&seen); });
        int next = RunCopyState();
        REQUIRE(Join(&driver));
        CheckFailureShown(seen, szInsufficientDiskSpace);
        CHECK(next == SETUP_EXIT);
        CHECK(g_setupState == SETUP_EXIT);
        // A full disk sets the same flag as a confirmed quit, though the user was not asked.
        CHECK(g_cancelled == 1);
        CHECK(TreeEntries("T:\\").empty());
        CheckNothingLeft(m, sharedBefore);
    }
    SUBCASE("already in the launcher")
    {
        // Leave half the launcher's size free: less than it needs, more than the log does.
        testutil::WriteFile(filler, std::string((1 << 20) - LauncherBytes().size() / 2, 'f'));
        // The medium's source is made while the filler already occupies the destination drive, so
        // only the installation itself meets the lack of room.
        Medium m = MakeMedium("full_launcher", {{"one.bin", 1000}}, &strings, "T:\\Game");
        sharedBefore = testutil::SharedDllValues();
        FailureRun seen;
        Driver driver;
        Start(&driver, [&] { AnswerFailure(&seen); });
        int next = RunCopyState();
        REQUIRE(Join(&driver));
        CheckFailureShown(seen, szInsufficientDiskSpace);
        CHECK(next == SETUP_EXIT);
        // Only the filler may be left: the rollback has to remove the half-written launcher, the
        // log and the folders too.
        CHECK(TreeEntries("T:\\") == std::vector<std::string>{"filler.bin"});
        CheckNothingLeft(m, sharedBefore);
        // Deleted at the end, as other subcases and tests expect T: to be empty.
        DeleteFileA(filler.c_str());
    }
}

namespace {

// Fills the drive of the path to its last byte with one file.
void FillDrive(const std::string& filler)
{
    // Unlike a filler in large chunks, this one leaves no remainder in which a small log could
    // still be created.
    HANDLE file = CreateFileA(filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(file != INVALID_HANDLE_VALUE);
    std::string chunk(4096, 'f');
    DWORD written = 1;
    while (WriteFile(file, chunk.data(), (DWORD)chunk.size(), &written, nullptr) && written == chunk.size()) {}
    // The remainder is used up by ever smaller writes, each size repeated until it no longer fits.
    // With 700 bytes left, 512, 128, 32, 16, 8 and 4 go in. Halving 1 gives 0 and ends the loop.
    for (DWORD size = 512; size >= 1; size /= 2)
        while (WriteFile(file, chunk.data(), size, &written, nullptr) && written == size) {}
    CloseHandle(file);
}

// The copy state as the page loop runs it, with the message it shows answered.
int RunRealCopyState(FailureRun* seen)
{
    // Calls CopyState directly and has the driver answer the message, because the call does not
    // return while the message is open.
    Driver driver;
    Start(&driver, [&] { AnswerFailure(seen); });
    int next = CopyState();
    REQUIRE(Join(&driver));
    return next;
}

// Makes the same checks as CheckFailureShown except for the hidden page, which is not required
// when the log cannot be created.
void CheckLogFailureShown(const FailureRun& seen, const char* text)
{
    REQUIRE_MESSAGE(seen.message, "no message");
    CHECK(seen.text == text);
    CHECK(seen.caption == szInformation);
    CHECK(seen.button == szOK);
    CHECK(seen.owner == g_hwndMain);
    CHECK(seen.pageClosed);
}

}  // namespace

// Nothing has been installed when the log fails, so the user goes back to choose another folder
// instead of to the Exit page. That is why g_cancelled must stay 0 here.
TEST_CASE("a destination where the install log cannot be created: the message naming the cause, nothing left, the destination page again")
{
    UseTestStrings();
    g_hwndMain = Background();
    std::string strings = RemoverStrings();
    SUBCASE("a CD-ROM drive")
    {
        Medium m = MakeMedium("no_log_cdrom", kSmallTree, &strings, "R:\\Game");
        std::map<std::string, DWORD> sharedBefore = testutil::SharedDllValues();
        FailureRun seen;
        int next = RunRealCopyState(&seen);
        CheckLogFailureShown(seen, szLogFolderError);
        CHECK(next == SETUP_INSTALLTO);
        CHECK(g_cancelled == 0);
        CHECK(TreeEntries("R:\\").empty());
        CHECK_FALSE(testutil::Exists(m.group));
        CHECK(testutil::ProgramEntriesForLog(m.logPath).empty());
        CHECK(testutil::SharedDllValues() == sharedBefore);
    }
    SUBCASE("a file where the destination folder would go")
    {
        std::string root = "C:\\gitest\\no_log_file";
        Medium m = MakeMedium("no_log_file", kSmallTree, &strings, root + "\\Blocked\\Game");
        // No folder can be created below a path that is a file, so the chain of folders leading to
        // the log breaks off at Blocked.
        testutil::WriteFile(m.root + "\\Blocked", "a file of the user's");
        // Listed after the file was written, so the comparison at the end includes the user's
        // file.
        std::vector<std::string> before = TreeEntries(m.root);
        FailureRun seen;
        int next = RunRealCopyState(&seen);
        CheckLogFailureShown(seen, szLogFolderError);
        CHECK(next == SETUP_INSTALLTO);
        CHECK_FALSE(testutil::Exists(m.group));
        CHECK(testutil::ProgramEntriesForLog(m.logPath).empty());
        CHECK(TreeEntries(m.root) == before);
        CHECK(testutil::ReadFile(m.root + "\\Blocked") == "a file of the user's");
    }
    SUBCASE("a full drive: nothing of the attempt stays, and once the drive has room the same folder installs")
    {
        std::string filler = "T:\\filler.bin";
        // Two folder levels, so that both would have to be removed again if the attempt had made
        // them.
        Medium m = MakeMedium("no_log_full", kSmallTree, &strings, "T:\\Games\\Game");
        std::map<std::string, DWORD> sharedBefore = testutil::SharedDllValues();
        FillDrive(filler);
        FailureRun seen;
        int next = RunRealCopyState(&seen);
        CheckLogFailureShown(seen, szLogDiskFull);
        CHECK(next == SETUP_INSTALLTO);
        CHECK(g_cancelled == 0);
        CHECK(TreeEntries("T:\\") == std::vector<std::string>{"filler.bin"});
        CHECK(testutil::SharedDllValues() == sharedBefore);
        CHECK(testutil::ProgramEntriesForLog(m.logPath).empty());

        DeleteFileA(filler.c_str());
        ResetCopyState();
        // Called without a driver, since this time no message is expected. The destination is the
        // one that failed before, so remains of the first attempt would show here.
        CHECK(CopyState() == SETUP_FINISH);
        CheckDataInstalled(m);
        CHECK(TreeEntries(m.group).size() == 5);
        RemoveThroughLink(m, m.group + "\\" + GroupInMenuOrder(m.group)[2].file);
        // The counts date from before the failed attempt, so this covers both attempts and the
        // removal.
        CheckNothingLeft(m, sharedBefore);
    }
}
