// Round trips of logs with more than one writer: a copy cancelled in the middle of a large file,
// a second program recording into the log an install session holds open, and two logs that name
// each other, undone newest first across both.
#include <doctest/doctest.h>
#include <windows.h>

#include <algorithm>

#include "install_log.h"
#include "round_trip_fixture.h"
#include "test_util.h"

using namespace roundtrip;

namespace {

MachineState Removed(const MachineState& before, const MachineState& installed, const std::vector<Place>& places)
{
    MachineState removed = before;
    removed.shared = installed.shared;
    for (const Place& p : places) ExpectChainReleased(removed, p);
    return removed;
}

std::vector<std::string> Reversed(std::vector<std::string> paths)
{
    std::reverse(paths.begin(), paths.end());
    return paths;
}

// The records a log gained since an earlier reading of it.
std::vector<std::string> Since(const std::vector<std::string>& earlier, const std::vector<std::string>& now)
{
    REQUIRE(now.size() >= earlier.size());
    CHECK(std::equal(earlier.begin(), earlier.end(), now.begin()));
    return std::vector<std::string>(now.begin() + earlier.size(), now.end());
}

long IndexOf(const std::vector<std::string>& paths, const std::string& path)
{
    auto at = std::find(paths.begin(), paths.end(), Lower(path));
    return at == paths.end() ? -1 : (long)(at - paths.begin());
}

struct Canceller {
    std::string cancelOn;
    bool cancelled = false;
    int stepCompletes = 0;
};

void CancelInTheMiddle(InstallProgress* progress, void* userData)
{
    Canceller* c = static_cast<Canceller*>(userData);
    if (progress->stepComplete) ++c->stepCompletes;
    std::string target = progress->target;
    if (!progress->fileDone && !progress->stepComplete && target.size() >= c->cancelOn.size() &&
        target.compare(target.size() - c->cancelOn.size(), std::string::npos, c->cancelOn) == 0) {
        *progress->cancelFlag = 1;
        c->cancelled = true;
    }
}

}  // namespace

TEST_CASE("a copy cancelled in the middle of a large file is rolled back with the partial file")
{
    const unsigned bigSize = 16u << 20;
    Place p("cancel");
    MakeTree(p.src + "\\data", {{"big.bin", std::string(bigSize, 'b')},
                                {"small.txt", "small"},
                                {"sub\\inner.txt", "inner"},
                                {"sub\\deeper\\last.txt", "last"}});
    MachineState before = Snapshot(p.root);

    Canceller canceller;
    canceller.cancelOn = "\\big.bin";
    InstallSession* session = OpenSession(p.log, p.src, p.dest, CancelInTheMiddle, &canceller);
    CHECK(InstallFiles(session, "data", "", INSTALL_SUBFOLDERS) == INSTALL_CANCELLED);
    CloseInstallLog(session);
    REQUIRE(canceller.cancelled);
    CHECK(canceller.stepCompletes == 1);

    std::string big = p.dest + "\\big.bin";
    CHECK(testutil::ReadFile(big).size() < bigSize);
    std::vector<std::string> recorded = RecordedPaths(p.log);
    CHECK(IndexOf(recorded, big) >= 0);
    // Subfolders' files come after every entry of the top level: none of them was copied.
    CHECK_FALSE(testutil::Exists(p.dest + "\\sub\\inner.txt"));
    CHECK_FALSE(testutil::Exists(p.dest + "\\sub\\deeper"));
    MachineState installed = Snapshot(p.root);
    MachineState expected = before;
    ExpectLogCreated(expected, before, p, installed);
    CHECK(installed.shared == expected.shared);

    RollBack(p.log);
    CHECK(Differences(Removed(before, expected, {p}), Snapshot(p.root)) == "");
    CHECK_FALSE(testutil::Exists(p.dest));
}

TEST_CASE("records that other programs append to the open log are undone with the session's own")
{
    Place p("second");
    std::string shared = p.root + "\\system\\common.dll";
    MakeTree(p.src, {{"data\\base.txt", "base"},
                     {"addon\\addon.txt", "addon"},
                     {"addon\\sub\\deep.txt", "deep"},
                     {"more\\more.txt", "more"},
                     {"common.dll", "library"}});
    MakeTree(p.root, {{"system\\", ""}});
    testutil::RegDeleteValueIfAny(HKEY_LOCAL_MACHINE, kSharedDlls, shared);
    MachineState before = Snapshot(p.root);

    InstallSession* session = OpenSession(p.log, p.src, p.dest);
    CHECK(InstallFiles(session, "data", "", INSTALL_SUBFOLDERS) == INSTALL_OK);

    // Another installer, in a process of its own, records into the same log meanwhile.
    std::string installer = "\"" + testutil::BuildPath("tests/round_trip/rt_installer.exe") + "\" \"" + p.log + "\" ";
    CHECK(testutil::RunAndWait(installer + "\"" + p.src + "\\addon\" \"" + p.dest + "\\addon\" 4") == INSTALL_OK);
    CHECK(testutil::RunAndWait(installer + "\"" + p.src + "\\common.dll\" \"" + shared + "\" 8") == INSTALL_OK);
    // And a tool that made a file of its own appends its record directly, naming it by its
    // short name in a stretch that keeps its letter case: the log's readers know it by its long
    // name all the same, and the undo by its long name in lower case.
    std::string cache = p.dest + "\\cache file.dat";
    testutil::WriteFile(cache, "cache");
    REQUIRE(ShortPath(cache) != cache);
    std::string raw = RawRecord("Delete", ShortPath(cache));
    raw.insert(raw.find('"'), "!");
    CHECK(AppendRecordToFile(p.log.c_str(), LOG_TYPE_SCRAMBLED, raw.c_str()) == LOG_OK);

    CHECK(InstallFiles(session, "more", "more", INSTALL_SUBFOLDERS) == INSTALL_OK);
    // The other installer's record of the shared file is seen: no second record, no second reference.
    CHECK(InstallFiles(session, "common.dll", shared.c_str(), INSTALL_SHARED) == INSTALL_OK);
    CloseInstallLog(session);

    MachineState installed = Snapshot(p.root);
    MachineState expected = before;
    ExpectLogCreated(expected, before, p, installed);
    AddTree(expected, "", {{"dest\\base.txt", "base"},
                           {"dest\\addon\\addon.txt", "addon"},
                           {"dest\\addon\\sub\\deep.txt", "deep"},
                           {"dest\\more\\more.txt", "more"},
                           {"dest\\cache file.dat", "cache"},
                           {"system\\common.dll", "library"}});
    TakeReference(expected, shared, false);
    CHECK(Differences(expected, installed) == "");

    // In the log, every writer's records stand where they were made.
    std::vector<std::string> recorded = RecordedPaths(p.log);
    CHECK(std::count(recorded.begin(), recorded.end(), cache) == 1);
    for (std::string& path : recorded) path = Lower(path);
    CHECK(std::count(recorded.begin(), recorded.end(), Lower(shared)) == 1);
    long base = IndexOf(recorded, p.dest + "\\base.txt");
    long cacheAt = IndexOf(recorded, cache);
    long more = IndexOf(recorded, p.dest + "\\more");
    CHECK(base >= 0);
    for (const char* path : {"\\addon", "\\addon\\addon.txt", "\\addon\\sub", "\\addon\\sub\\deep.txt"}) {
        CAPTURE(path);
        long at = IndexOf(recorded, p.dest + path);
        CHECK(at > base);
        CHECK(at < IndexOf(recorded, shared));
    }
    CHECK(IndexOf(recorded, shared) < cacheAt);
    CHECK(cacheAt < more);
    CHECK(more < IndexOf(recorded, p.dest + "\\more\\more.txt"));

    UndoRecorder undo;
    Remove(p.log, &undo);
    CHECK(undo.Paths(1) == Reversed(recorded));
    std::vector<std::string> references = p.LogChain();
    references.push_back(shared);
    MachineState removed = before;
    removed.shared = expected.shared;
    for (const std::string& path : references) ReleaseReference(removed, path);
    CHECK(Differences(removed, Snapshot(p.root)) == "");
}

TEST_CASE("two logs that name each other are undone together, newest record first across both")
{
    Place a("depend");
    Place b = a;
    a.dest = a.root + "\\a";
    a.log = a.dest + "\\uninstall\\a.log";
    b.dest = a.root + "\\b";
    b.log = b.dest + "\\uninstall\\b.log";
    MakeTree(a.src, {{"one\\1.txt", "1"}, {"one\\sub\\2.txt", "2"}, {"two\\3.txt", "3"}, {"three\\4.txt", "4"}});
    MachineState before = Snapshot(a.root);

    // Both installations run at once; each step is a little later than the one before, so that
    // the time stamps tell the steps apart.
    InstallSession* sa = OpenSession(a.log, a.src, a.dest);
    std::vector<std::string> a0 = RecordedPaths(a.log);
    Sleep(30);
    InstallSession* sb = OpenSession(b.log, a.src, b.dest);
    std::vector<std::string> b0 = RecordedPaths(b.log);
    Sleep(30);
    CHECK(InstallFiles(sa, "one", "", INSTALL_SUBFOLDERS) == INSTALL_OK);
    std::vector<std::string> a1 = Since(a0, RecordedPaths(a.log));
    Sleep(30);
    CHECK(InstallFiles(sb, "two", "", INSTALL_SUBFOLDERS) == INSTALL_OK);
    std::vector<std::string> b1 = Since(b0, RecordedPaths(b.log));
    Sleep(30);
    CHECK(InstallFiles(sa, "three", "x", INSTALL_SUBFOLDERS) == INSTALL_OK);
    std::vector<std::string> all_a = a0;
    all_a.insert(all_a.end(), a1.begin(), a1.end());
    std::vector<std::string> a2 = Since(all_a, RecordedPaths(a.log));
    all_a.insert(all_a.end(), a2.begin(), a2.end());
    CloseInstallLog(sa);
    CloseInstallLog(sb);
    REQUIRE_FALSE(a1.empty());
    REQUIRE_FALSE(b1.empty());
    REQUIRE_FALSE(a2.empty());
    Sleep(30);
    CHECK(AppendRecordToFile(a.log.c_str(), LOG_TYPE_SCRAMBLED, MakeRecord("dependency", b.log).c_str()) == LOG_OK);
    CHECK(AppendRecordToFile(b.log.c_str(), LOG_TYPE_SCRAMBLED, MakeRecord("dependency", a.log).c_str()) == LOG_OK);
    MachineState installed = Snapshot(a.root);
    MachineState expected = before;
    ExpectLogCreated(expected, before, a, installed);
    ExpectLogCreated(expected, before, b, installed);
    AddTree(expected, "", {{"a\\1.txt", "1"}, {"a\\sub\\2.txt", "2"}, {"b\\3.txt", "3"}, {"a\\x\\4.txt", "4"}});
    CHECK(Differences(expected, installed) == "");

    UndoRecorder undo;
    CHECK(Remove(a.log, &undo) == std::vector<std::string>{Lower(b.log), Lower(a.log)});
    // The detection pass covers the log it was started on, the undo pass both.
    CHECK(undo.Paths(0) == Reversed(all_a));
    std::vector<std::string> order;
    for (const std::vector<std::string>* step : {&a2, &b1, &a1, &b0, &a0}) {
        std::vector<std::string> r = Reversed(*step);
        order.insert(order.end(), r.begin(), r.end());
    }
    CHECK(undo.Paths(1) == order);
    CHECK(Differences(Removed(before, expected, {a, b}), Snapshot(a.root)) == "");
}
