// Gathering of logs over their dependencies and the newest-first merge of several logs.
#include <doctest/doctest.h>
#include <windows.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "install_log.h"
#include "log_fixture.h"
#include "test_util.h"
#include "uninstall_engine.h"
#include "runtime/memory.h"

using fixture::DeleteRecord;
using fixture::DependencyRecord;
using fixture::Lower;
using fixture::Stamp;
using Names = std::vector<std::string>;

namespace {

// The order in which an undo pass over the logs reaches its records (by leaf name).
Names UndoOrder(const std::vector<std::string>& logs)
{
    // The undo is real: whatever exists at the recorded paths is deleted. Many tests record names
    // that were never created, as the callback is told of those too and the order shows without
    // any files.
    fixture::Recorder r;
    std::string list = fixture::MakeList(logs);
    UninstallFromLog(list.c_str(), nullptr, fixture::Record, &r);
    return r.Leaves();
}

// Collection mode: the log path list (and frees it).
Names Collect(const std::string& start, fixture::Recorder* recorder = nullptr)
{
    // Starts from a pointer that is neither null nor valid, so a call that failed to set the list
    // would not pass for one that found no logs.
    char* list = (char*)1;
    UninstallFromLog(start.c_str(), &list, recorder ? fixture::Record : nullptr, recorder);
    Names paths = fixture::ListPaths(list);
    FreeBlock(list);
    return paths;
}

// Just joins the two; nothing is looked up on disk.
std::string Gone(const std::string& dir, const std::string& name) { return dir + "\\" + name; }

// Sharing nothing makes the open fail while another handle to the file exists, which is how a log
// left open shows up. A missing file gives false as well.
bool CanOpenExclusively(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

}  // namespace

TEST_CASE("one log is undone from its last line to its first, whatever the stamps say")
{
    std::string dir = testutil::FreshDir("replay_one");
    struct Case {
        int type;
        std::vector<unsigned> stamps;   // of r1..r5, in file order
    } cases[] = {
        {2, {1, 2, 3, 4, 5}},
        {1, {1, 2, 3, 4, 5}},
        {2, {5, 1, 4, 2, 3}},   // a log's own order wins over its stamps
    };
    // All cases use the same file name, so each one replaces the log of the case before.
    for (const Case& c : cases) {
        CAPTURE(c.type);
        std::vector<std::string> lines;
        for (int i = 0; i < 5; ++i)
            lines.push_back(DeleteRecord(Stamp(c.stamps[i]), Gone(dir, "r" + std::to_string(i + 1))));
        std::string log = dir + "\\one.log";
        fixture::WriteLog(log, c.type, lines);
        // By its stamps 5, 1, 4, 2, 3 the third case would run r1, r3, r5, r4, r2. The file order
        // must win.
        CHECK(UndoOrder({log}) == Names{"r5", "r4", "r3", "r2", "r1"});
    }
}

TEST_CASE("the records of several logs are undone newest first across the logs")
{
    std::string dir = testutil::FreshDir("replay_merge");
    std::string a = dir + "\\a.log", b = dir + "\\b.log";

    SUBCASE("two logs interleaved by time stamp, a plain and a scrambled one")
    {
        fixture::WriteLog(a, 1, {DeleteRecord(Stamp(1), Gone(dir, "t1")), DeleteRecord(Stamp(3), Gone(dir, "t3"))});
        fixture::WriteLog(b, 2, {DeleteRecord(Stamp(2), Gone(dir, "t2")), DeleteRecord(Stamp(4), Gone(dir, "t4"))});
        // Each log offers its last line not yet undone, and the newer one is taken: t4 over t3,
        // then t3 over t2, then t2 over t1. Swapping the list changes nothing, since no two stamps
        // are equal.
        CHECK(UndoOrder({a, b}) == Names{"t4", "t3", "t2", "t1"});
        CHECK(UndoOrder({b, a}) == Names{"t4", "t3", "t2", "t1"});
    }

    SUBCASE("three logs give the same order in every order of the list")
    {
        std::string x = dir + "\\x.log", y = dir + "\\y.log", z = dir + "\\z.log";
        // The logs offer x9, y8 and z7, which go in that order. Then z is used up, x2 is newer
        // than y1, and y1 comes last.
        fixture::WriteLog(x, 2, {DeleteRecord(Stamp(2), Gone(dir, "x2")), DeleteRecord(Stamp(9), Gone(dir, "x9"))});
        fixture::WriteLog(y, 2, {DeleteRecord(Stamp(1), Gone(dir, "y1")), DeleteRecord(Stamp(8), Gone(dir, "y8"))});
        fixture::WriteLog(z, 2, {DeleteRecord(Stamp(7), Gone(dir, "z7"))});
        std::vector<std::string> order = {x, y, z};
        // next_permutation starts from the order it is given and stops after the last one, so only
        // a sorted start runs through all six.
        std::sort(order.begin(), order.end());
        do {
            CAPTURE(order[0]);
            CAPTURE(order[1]);
            CHECK(UndoOrder(order) == Names{"x9", "y8", "z7", "x2", "y1"});
        } while (std::next_permutation(order.begin(), order.end()));
    }

    SUBCASE("on equal stamps the log whose turn it is goes on")
    {
        // a: t7 then t5 (newest first); b: t5. After a's t7, a keeps the turn for its t5.
        fixture::WriteLog(a, 2, {DeleteRecord(Stamp(5), Gone(dir, "a5")), DeleteRecord(Stamp(7), Gone(dir, "a7"))});
        fixture::WriteLog(b, 2, {DeleteRecord(Stamp(5), Gone(dir, "b5"))});
        // The second list names b first and still gives a5 before b5, so the turn counts for more
        // than the place in the list.
        CHECK(UndoOrder({a, b}) == Names{"a7", "a5", "b5"});
        CHECK(UndoOrder({b, a}) == Names{"a7", "a5", "b5"});
        // With nothing before the tie, the log earlier in the list starts.
        fixture::WriteLog(a, 2, {DeleteRecord(Stamp(5), Gone(dir, "a5"))});
        CHECK(UndoOrder({a, b}) == Names{"a5", "b5"});
        CHECK(UndoOrder({b, a}) == Names{"b5", "a5"});
    }

    SUBCASE("logs with no records are dropped; a list of them undoes nothing")
    {
        std::string e2 = dir + "\\empty2.log", e1 = dir + "\\empty1.log";
        fixture::WriteLog(e2, 2, {});
        // Lines of blanks or of nothing are no records, so this log counts as empty just like the
        // one without lines.
        fixture::WriteLog(e1, 1, {"   ", ""});
        fixture::WriteLog(a, 2, {DeleteRecord(Stamp(1), Gone(dir, "a1"))});
        CHECK(UndoOrder({e2, a, e1}) == Names{"a1"});
        CHECK(UndoOrder({e2, e1}).empty());
        // Collection keeps an empty starting log in the list; it is the undo pass that drops it.
        CHECK(Collect(e2) == Names{Lower(e2)});
    }

    SUBCASE("a log named twice in a list is undone once; missing and foreign files are passed over")
    {
        std::string text = dir + "\\notalog.txt";
        // A well-formed record follows the first line, so "foreign" would turn up in the order if
        // this file were read as a log.
        testutil::WriteFile(text, "vexouninstalX\r\n" + DeleteRecord(Stamp(3), Gone(dir, "foreign")));
        fixture::WriteLog(a, 2, {DeleteRecord(Stamp(1), Gone(dir, "a1")), DeleteRecord(Stamp(2), Gone(dir, "a2"))});
        // Read twice, the log named at both ends of the list would give its two records twice.
        CHECK(UndoOrder({a, dir + "\\missing.log", text, a}) == Names{"a2", "a1"});
    }
}

TEST_CASE("malformed time stamps neither stop the replay nor keep other logs from finishing, and are not acted on")
{
    std::string dir = testutil::FreshDir("replay_stamps");
    std::string a = dir + "\\a.log", b = dir + "\\b.log", c = dir + "\\c.log", d = dir + "\\d.log";
    // Both are sixteen characters long. Zeros are proper digits and the lowest valid stamp; the
    // other one starts with a blank, which is no digit and sorts below "0".
    const std::string zero = "0000000000000000", below = " 000000000000005";
    std::vector<std::string> names = {"a1", "abad", "a6", "bzero", "b3", "cbad", "czero", "dbad", "d2"};
    // Here the files must exist, because the test has to tell a record that was obeyed from one
    // that was passed over.
    for (const std::string& n : names) testutil::WriteFile(Gone(dir, n), n);

    fixture::WriteLog(a, 2, {DeleteRecord(Stamp(1), Gone(dir, "a1")), DeleteRecord(below, Gone(dir, "abad")),
                             DeleteRecord(Stamp(6), Gone(dir, "a6"))});
    fixture::WriteLog(b, 2, {DeleteRecord(zero, Gone(dir, "bzero")), DeleteRecord(Stamp(3), Gone(dir, "b3"))});
    fixture::WriteLog(c, 1, {DeleteRecord(below, Gone(dir, "cbad")), DeleteRecord(zero, Gone(dir, "czero"))});

    SUBCASE("several logs")
    {
        // a6 is newest; b3 runs b out (its zero stamp passes the empty threshold); then no log can
        // be chosen and the first log, a, takes its malformed line, which makes a1 choosable
        // again; c, with nothing choosable at all, is taken in file order last. A line whose
        // time stamp is none (" 000000000000005") is passed over: what it names stays.
        CHECK(UndoOrder({a, b, c}) == Names{"a6", "b3", "bzero", "a1", "czero"});
        // The first group was undone, the zero stamps included. The two files behind the blank
        // stamps are in neither the calls nor the deletions.
        for (const char* n : {"a1", "a6", "bzero", "b3", "czero"}) CHECK_MESSAGE(!testutil::Exists(Gone(dir, n)), n);
        for (const char* n : {"abad", "cbad"}) CHECK_MESSAGE(testutil::Exists(Gone(dir, n)), n);
    }

    SUBCASE("a single log whose newest line is malformed")
    {
        // The malformed line is the last in the file and so the first to be reached. It must not
        // keep the replay from the good record before it.
        fixture::WriteLog(d, 2, {DeleteRecord(Stamp(2), Gone(dir, "d2")), DeleteRecord(below, Gone(dir, "dbad"))});
        CHECK(UndoOrder({d}) == Names{"d2"});
        CHECK(!testutil::Exists(Gone(dir, "d2")));
        CHECK(testutil::Exists(Gone(dir, "dbad")));
    }

    SUBCASE("only malformed logs")
    {
        // A zero stamp is low but valid and its record is acted on; a stamp with a blank in it is
        // not.
        CHECK(UndoOrder({c}) == Names{"czero"});
        CHECK(testutil::Exists(Gone(dir, "cbad")));
    }
}

TEST_CASE("collection follows dependencies depth first and reads every log once")
{
    std::string dir = testutil::FreshDir("collect");
    std::string a = dir + "\\a.log", b = dir + "\\b.log", c = dir + "\\c.log", d = dir + "\\d.log";

    SUBCASE("newest found first, the starting log last")
    {
        // a names c (older line) and b (newer line): b and what b names come before c.
        fixture::WriteLog(a, 2, {DependencyRecord(Stamp(1), c), DependencyRecord(Stamp(2), b),
                                 DeleteRecord(Stamp(3), Gone(dir, "a3"))});
        fixture::WriteLog(b, 2, {DependencyRecord(Stamp(4), d)});
        fixture::WriteLog(c, 2, {DeleteRecord(Stamp(5), Gone(dir, "c5"))});
        fixture::WriteLog(d, 1, {DeleteRecord(Stamp(6), Gone(dir, "d6"))});
        // Logs are read from their last line and each one found goes to the front of the list.
        // Reading a finds b first, b leads to d, and then a's older line gives c: a, then b a,
        // then d b a, then c d b a.
        CHECK(Collect(a) == Names{Lower(c), Lower(d), Lower(b), Lower(a)});
        // Nothing that b or d records leads to a or c, so starting from b lists two logs.
        CHECK(Collect(b) == Names{Lower(d), Lower(b)});
        // The handles are all closed again.
        for (const std::string& log : {a, b, c, d}) CHECK(CanOpenExclusively(log));
    }

    SUBCASE("a log that names itself, and two logs that name each other")
    {
        // The log is already in the list when its own name comes up, so it isn't read again.
        fixture::WriteLog(a, 2, {DependencyRecord(Stamp(1), a), DeleteRecord(Stamp(2), Gone(dir, "a2"))});
        CHECK(Collect(a) == Names{Lower(a)});
        fixture::WriteLog(a, 2, {DependencyRecord(Stamp(1), b), DeleteRecord(Stamp(3), Gone(dir, "a3"))});
        fixture::WriteLog(b, 2, {DependencyRecord(Stamp(2), a), DeleteRecord(Stamp(4), Gone(dir, "b4"))});
        Names list = Collect(a);
        // Reading a finds b, and b names a, which is listed already; there the search ends.
        CHECK(list == Names{Lower(b), Lower(a)});
        CHECK(Collect(b) == Names{Lower(a), Lower(b)});
        // The replay goes by the stamps 4 and 3. The dependency records between them lead to no
        // entry in the order.
        CHECK(UndoOrder(list) == Names{"b4", "a3"});
    }

    SUBCASE("missing, foreign and locked dependencies are passed over")
    {
        std::string text = dir + "\\readme.txt", sub = dir + "\\folder";
        testutil::WriteFile(text, "just a text file");
        CreateDirectoryA(sub.c_str(), nullptr);
        fixture::WriteLog(c, 2, {DeleteRecord(Stamp(5), Gone(dir, "c5"))});
        fixture::WriteLog(a, 2, {DependencyRecord(Stamp(1), dir + "\\missing.log"), DependencyRecord(Stamp(2), text),
                                 DependencyRecord(Stamp(3), sub), DependencyRecord(Stamp(4), c)});
        // While c is held it can't be read, and the search goes on without it.
        HANDLE holder = testutil::HoldOpen(c);
        REQUIRE(holder != nullptr);
        CHECK(Collect(a) == Names{Lower(a)});
        testutil::ReleaseHeld(holder);
        // The same log is found once the holder is released, so it was the lock and not its
        // content that kept it out. The release has to come first.
        CHECK(Collect(a) == Names{Lower(c), Lower(a)});
    }

    SUBCASE("the short and the long name of one log are one log")
    {
        std::string folder = dir + "\\Long Folder Name";
        CreateDirectoryA(folder.c_str(), nullptr);
        std::string game = folder + "\\Game Install Log.log";
        fixture::WriteLog(game, 2, {DeleteRecord(Stamp(1), Gone(dir, "g1"))});
        std::string shortName = fixture::ShortPath(game);
        REQUIRE(!shortName.empty());
        // On a volume that makes no short names both forms would be equal, and the checks below
        // would prove nothing.
        REQUIRE(Lower(shortName) != Lower(game));
        // Two names for the game's log and the short name of a itself: three dependency lines that
        // may add just one log to the list.
        fixture::WriteLog(a, 2, {DependencyRecord(Stamp(2), shortName), DependencyRecord(Stamp(3), game),
                                 DependencyRecord(Stamp(4), fixture::ShortPath(a))});
        CHECK(Collect(a) == Names{Lower(game), Lower(a)});
        // Started from its short name, the log is listed by its normalised long name.
        CHECK(Collect(shortName) == Names{Lower(game)});
    }

    SUBCASE("no log at the starting path: a null list and no detection pass")
    {
        testutil::WriteFile(dir + "\\plain.txt", "no signature here");
        fixture::Recorder r;
        // A missing file, a file without the signature and a folder: each must set the list to
        // null, replacing the marker value.
        for (const std::string& start : {dir + "\\missing.log", dir + "\\plain.txt", dir}) {
            char* list = (char*)1;
            UninstallFromLog(start.c_str(), &list, fixture::Record, &r);
            CHECK(list == nullptr);
        }
        CHECK(r.calls.empty());
        // More than 300 characters, which no MAX_PATH buffer holds, so the path can't be
        // normalised.
        std::string tooLong = dir + "\\" + std::string(300, 'x') + ".log";
        char* list = (char*)1;
        UninstallFromLog(tooLong.c_str(), &list, fixture::Record, &r);
        CHECK(list == nullptr);
        UninstallFromLog(nullptr, &list, fixture::Record, &r);
        CHECK(r.calls.empty());
    }
}

TEST_CASE("collection with a callback detects on the starting log only; the undo pass covers all")
{
    std::string dir = testutil::FreshDir("collect_detect");
    std::string a = dir + "\\a.log", b = dir + "\\b.log";
    for (const char* n : {"a1", "a3", "b2", "b4"}) testutil::WriteFile(Gone(dir, n), n);
    // The dependency stands between the two deletes, so detection meets it halfway and must carry
    // on with a1 without reporting what b records.
    fixture::WriteLog(a, 2, {DeleteRecord(Stamp(1), Gone(dir, "a1")), DependencyRecord(Stamp(2), b),
                             DeleteRecord(Stamp(3), Gone(dir, "a3"))});
    fixture::WriteLog(b, 1, {DeleteRecord(Stamp(2), Gone(dir, "b2")), DeleteRecord(Stamp(4), Gone(dir, "b4"))});

    fixture::Recorder detect;
    char* list = nullptr;
    UninstallFromLog(a.c_str(), &list, fixture::Record, &detect);
    REQUIRE(list != nullptr);
    CHECK(fixture::ListPaths(list) == Names{Lower(b), Lower(a)});
    // Collection has found b as well, but its records b4 and b2 are missing from these calls.
    CHECK(detect.Leaves() == Names{"a3", "a1"});
    for (const fixture::Call& c : detect.calls) {
        CHECK(c.undo == 0);
        CHECK(c.status == UNDO_OK);
    }
    // Detection reports what would be done; the files of both logs must still be there.
    for (const char* n : {"a1", "a3", "b2", "b4"}) CHECK(testutil::Exists(Gone(dir, n)));

    fixture::Recorder undo;
    UninstallFromLog(list, nullptr, fixture::Record, &undo);
    FreeBlock(list);
    // The stamps decide across both logs: b4, a3, then b2, and a1 last. In the first pass b had no
    // calls at all.
    CHECK(undo.Leaves() == Names{"b4", "a3", "b2", "a1"});
    for (const fixture::Call& c : undo.calls) CHECK(c.undo == 1);
    for (const char* n : {"a1", "a3", "b2", "b4"}) CHECK(!testutil::Exists(Gone(dir, n)));
}

TEST_CASE("a log that records its own file and folder is removed with them")
{
    std::string dir = testutil::FreshDir("selflog");
    std::string folder = dir + "\\Uninstall";
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string log = folder + "\\Game.log";
    std::string data = dir + "\\data.bin";
    testutil::WriteFile(data, "data");
    // The session records the log's folder and the log first, then what it installs.
    fixture::WriteLog(log, 2, {DeleteRecord(Stamp(1), folder), DeleteRecord(Stamp(2), log),
                               DeleteRecord(Stamp(3), data)});
    fixture::Recorder detect;
    char* list = nullptr;
    UninstallFromLog(log.c_str(), &list, fixture::Record, &detect);
    REQUIRE(list != nullptr);
    // The reverse of the file order, which is what lets the folder go last, after the log inside
    // it.
    CHECK(detect.Leaves() == Names{"data.bin", "game.log", "uninstall"});
    for (const fixture::Call& c : detect.calls) CHECK(c.status == UNDO_OK);

    fixture::Recorder undo;
    UninstallFromLog(list, nullptr, fixture::Record, &undo);
    FreeBlock(list);
    // The log is deleted in the middle of its own replay, and its folder's record is still to
    // come. Both must succeed, so no handle to the log may stand in the way.
    for (const fixture::Call& c : undo.calls) CHECK(c.status == UNDO_OK);
    CHECK(!testutil::Exists(data));
    CHECK(!testutil::Exists(log));
    CHECK(!testutil::Exists(folder));
    // On this platform the log must have been deleted at once, with no restart entry left to do it
    // later.
    if (testutil::ExpectedPlatform() == 2) CHECK(!fixture::DeletionScheduled(Lower(log)));
}

TEST_CASE("the rollback of setup runs without a callback")
{
    std::string dir = testutil::FreshDir("rollback");
    std::string log = dir + "\\game.log", file = dir + "\\game.exe";
    testutil::WriteFile(file, "exe");
    fixture::WriteLog(log, 2, {DeleteRecord(Stamp(1), log), DeleteRecord(Stamp(2), file)});
    char* list = nullptr;
    // Without a callback the call still collects the list, and the file below must be untouched by
    // it.
    UninstallFromLog(log.c_str(), &list, nullptr, nullptr);
    REQUIRE(list != nullptr);
    CHECK(testutil::Exists(file));
    // With nobody to ask, the records are acted on directly, the log's own included.
    UninstallFromLog(list, nullptr, nullptr, nullptr);
    FreeBlock(list);
    CHECK(!testutil::Exists(file));
    CHECK(!testutil::Exists(log));
}

TEST_CASE("NormalisePath gives the long form in lower case and refuses what does not fit")
{
    std::string dir = testutil::FreshDir("normalise");
    std::string folder = dir + "\\Mixed Case Folder";
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string file = folder + "\\Some Long File.TXT";
    testutil::WriteFile(file, "x");
    char out[MAX_PATH];
    // The short form of an existing file is expanded to its long name before the comparison.
    CHECK(NormalisePath(fixture::ShortPath(file).c_str(), out) == 1);
    CHECK(std::string(out) == Lower(file));
    // Nothing exists at this path, so there is no long name to find; it is put in lower case and
    // accepted.
    CHECK(NormalisePath("C:\\GITEST\\Not There\\File.TXT", out) == 1);
    CHECK(std::string(out) == "c:\\gitest\\not there\\file.txt");
    // 3 + 256 = 259 characters, and with the terminating NUL exactly the 260 of MAX_PATH.
    std::string longest = "C:\\" + std::string(MAX_PATH - 4, 'A');   // 259 bytes
    CHECK(NormalisePath(longest.c_str(), out) == 1);
    CHECK(std::string(out) == Lower(longest));
    // One character more needs 261 bytes and is refused, not cut short.
    CHECK(NormalisePath((longest + "B").c_str(), out) == 0);
    // The buffer still held the longest path from the call before; a refusal must empty it, so
    // that an old result can't be taken for the new one.
    CHECK(out[0] == 0);
}
