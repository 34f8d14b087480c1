// The progress protocol: reports per chunk, one per file, one step-complete report per
// operation; the counting run; cancelling; and an abort raised from the step-complete report.
#include <doctest/doctest.h>
#include <windows.h>
#include <malloc.h>
#include <stdint.h>

#include "files_fixture.h"
#include "path_access.h"

using files::Fixture;
using files::MakeTree;
using logread::CountRecords;

namespace {

// This is 16777216 bytes. The cancel test needs a file this large because it checks that the
// partial copy is smaller than the source, so a cancel must take effect before the copy ends. The
// abort test uses a quarter of it.
const unsigned kBigSize = 16u << 20;

std::string Bytes(unsigned size, char fill)
{
    return std::string(size, fill);
}

// A tree with files of sizes that cross chunk and cluster borders.
struct SizedTree {
    // The entries carry full relative paths and contents for MakeTree, while files keeps only what
    // the reports are checked against.
    std::vector<files::Entry> entries;
    std::vector<std::pair<std::string, unsigned>> files;   // name, size
    SizedTree()
    {
        Add("zero.bin", 0);
        Add("one.bin", 1);
        Add("small.txt", 5000);
        Add("sub\\two chunks.bin", 70000);
        Add("sub\\deeper\\big.bin", 200000);
        // The empty folder goes into entries alone, so CheckProtocol expects no file-done report
        // for it and Space adds nothing.
        entries.push_back({"empty\\", ""});
    }
    // The report checks go by bare name, so no two files in the tree may share one. For a path
    // without a backslash, rfind gives npos and npos + 1 wraps to 0, which keeps the whole path;
    // "sub\\deeper\\big.bin" becomes "big.bin".
    void Add(const std::string& path, unsigned size)
    {
        entries.push_back({path, Bytes(size, 'x')});
        files.push_back({path.substr(path.rfind('\\') + 1), size});
    }
    // Each size goes through logread::Space by itself, and the results are added, instead of
    // asking once for the 275001 bytes together. The step total is compared with this sum.
    unsigned Space(const std::string& folder) const
    {
        unsigned total = 0;
        for (const auto& f : files) total += logread::Space(f.second, folder);
        return total;
    }
};

// The recorder must hold the reports of exactly one operation, so clear it before a second one.
// One step-complete report in all, together with the last report being one, proves that nothing
// follows it.
void CheckProtocol(const logread::Recorder& recorder, const SizedTree& tree)
{
    REQUIRE_FALSE(recorder.reports.empty());
    CHECK(recorder.StepCompletes() == 1);
    CHECK(recorder.reports.back().stepComplete == 1);
    for (const auto& f : tree.files) {
        CAPTURE(f.first);
        CHECK(recorder.FileDoneFor(f.first) == 1);
    }
    unsigned last = 0;
    for (const logread::Report& r : recorder.reports) {
        // Equal totals in a row are allowed, as a file of zero bytes need not move the total.
        CHECK(r.stepBytes >= last);
        last = r.stepBytes;
        // Only a report from the middle of a copy has to name its source; the two closing kinds
        // are exempt here.
        if (!r.fileDone && !r.stepComplete) CHECK_FALSE(r.source.empty());
    }
}

}  // namespace

TEST_CASE("progress: per-chunk reports, one last report per file, one step-complete report with the total")
{
    SizedTree tree;
    // The counting run first: nothing may be made in the destination.
    Fixture counting("progress_count", 0);
    REQUIRE(counting.session != nullptr);
    MakeTree(counting.setup + "\\data", tree.entries);
    // An old small.txt is planted so that the counting run meets a file it would have to replace.
    // Its name and text are checked afterwards to prove it was left alone.
    MakeTree(counting.dest, {{"small.txt", "old small"}});
    unsigned logSize = (unsigned)testutil::ReadFile(counting.log).size();
    // The existing file would be deleted to make room: counted, not done.
    CHECK(counting.Install("data", "", INSTALL_SUBFOLDERS) == INSTALL_REPLACED);
    CheckProtocol(counting.recorder, tree);
    CHECK(counting.recorder.StepBytes() == tree.Space(counting.dest));
    CHECK(files::Names(counting.dest) == std::set<std::string>{"small.txt"});
    CHECK(testutil::ReadFile(counting.dest + "\\small.txt") == "old small");
    CHECK(testutil::ReadFile(counting.log).size() == logSize);
    CHECK(counting.FileDoneReport(counting.dest + "\\small.txt").status == INSTALL_REPLACED);

    // The real run fills exactly what was counted, and reports the same total.
    Fixture real("progress_real");
    REQUIRE(real.session != nullptr);
    MakeTree(real.setup + "\\data", tree.entries);
    CHECK(real.Install("data", "", INSTALL_SUBFOLDERS) == INSTALL_OK);
    CheckProtocol(real.recorder, tree);
    // Only the counting destination held an old small.txt, so equal totals also show that the
    // space of a replaced file is not taken off stepBytes.
    CHECK(real.recorder.StepBytes() == counting.recorder.StepBytes());
    CHECK(testutil::ReadFile(real.dest + "\\sub\\deeper\\big.bin").size() == 200000);
    // A file of more than one chunk reports while it is copied.
    int chunkReports = 0;
    for (const logread::Report& r : real.recorder.reports)
        if (!r.fileDone && !r.stepComplete && r.source.find("two chunks.bin") != std::string::npos) ++chunkReports;
    CHECK(chunkReports >= 1);

    // A second operation has its own step and its own total.
    real.recorder.reports.clear();
    // The recorder was emptied first, so the counts below belong to this operation alone. The
    // expected total covers just these 10 bytes, which fails if the first operation's total is
    // carried over.
    testutil::WriteFile(real.setup + "\\extra.txt", Bytes(10, 'e'));
    CHECK(real.Install("extra.txt", "extra.txt", 0) == INSTALL_OK);
    CHECK(real.recorder.StepCompletes() == 1);
    CHECK(real.recorder.StepBytes() == logread::Space(10, real.dest));
}

TEST_CASE("a counting run of existing shared files takes no reference and records nothing")
{
    Fixture f("progress_count_shared", 0);
    REQUIRE(f.session != nullptr);
    MakeTree(f.setup, {{"lib\\a.dll", "new a"}});
    MakeTree(f.dest, {{"lib\\a.dll", "old a"}});
    std::string target = f.dest + "\\lib\\a.dll";
    // A count already stored for this path would make the last check on found fail, whatever the
    // counting run did.
    logread::ClearSharedCount(target);
    unsigned logSize = (unsigned)testutil::ReadFile(f.log).size();
    CHECK(f.Install("lib\\a.dll", "lib\\a.dll", INSTALL_SHARED) == INSTALL_OK);
    CHECK(f.FileDoneReport(target).status == INSTALL_SKIPPED);
    // Both texts are 5 bytes long. The file is reported as skipped, yet its space still counts
    // towards the step total.
    CHECK(f.recorder.StepBytes() == logread::Space(5, f.dest));
    // Starting from true means the check passes only if SharedCount itself writes false.
    bool found = true;
    logread::SharedCount(target, &found);
    CHECK_FALSE(found);
    CHECK(testutil::ReadFile(f.log).size() == logSize);
}

TEST_CASE("cancelling in the middle of a large file stops the operation after recording it")
{
    Fixture f("progress_cancel");
    REQUIRE(f.session != nullptr);
    MakeTree(f.setup + "\\big", {{"big.bin", Bytes(kBigSize, 'b')},
                                  {"one.txt", "1"},
                                  {"two.txt", "22"},
                                  {"three.txt", "333"},
                                  {"sub\\inner.txt", "inner"}});
    // The cancel has to be armed before Install, because it is raised from inside a progress
    // report during the copy.
    f.recorder.cancelOnSource = "big.bin";
    CHECK(f.Install("big", "", INSTALL_SUBFOLDERS) == INSTALL_CANCELLED);
    REQUIRE(f.recorder.cancelled);

    std::string big = f.dest + "\\big.bin";
    // The cut-off copy stays in the destination and has its one log record, so what was written is
    // still accounted for.
    CHECK(testutil::ReadFile(big).size() < kBigSize);
    CHECK(CountRecords(f.log, big) == 1);
    // This holds only if big.bin is reached before the subfolder and the cancel then keeps the
    // operation from entering it.
    CHECK_FALSE(testutil::Exists(f.dest + "\\sub\\inner.txt"));

    // After the cancel: the big file's last report and the step-complete report, nothing else.
    const std::vector<logread::Report>& reports = f.recorder.reports;
    // Finds the first mid-copy report of big.bin, which is taken as the moment of the cancel.
    // File-done and step-complete reports are passed over, as they cannot be that moment.
    size_t cancelAt = 0;
    while (cancelAt < reports.size() && (reports[cancelAt].fileDone || reports[cancelAt].stepComplete ||
                                         reports[cancelAt].source.find("big.bin") == std::string::npos))
        ++cancelAt;
    REQUIRE(cancelAt < reports.size());
    size_t after = 0;
    for (size_t i = cancelAt + 1; i < reports.size(); ++i) {
        const logread::Report& r = reports[i];
        if (r.fileDone) CHECK(r.source.find("big.bin") != std::string::npos);
        // Further mid-copy reports are not counted, so the expected 2 is one file-done and one
        // step-complete report.
        if (r.fileDone || r.stepComplete) ++after;
    }
    CHECK(after == 2);
    CHECK(reports.back().stepComplete == 1);
    CHECK(f.recorder.StepCompletes() == 1);

    // Exactly the files reported done before the big one are in the destination.
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
        CAPTURE(name);
        // The test does not assume where big.bin falls among the small files. It reads the order
        // from the reports: a file reported done before index cancelAt must exist, and one that
        // was not must be absent.
        bool reportedBefore = false;
        for (size_t i = 0; i < cancelAt; ++i)
            if (reports[i].fileDone && reports[i].source.find(name) != std::string::npos) reportedBefore = true;
        CHECK(testutil::Exists(f.dest + "\\" + name) == reportedBefore);
    }
}

TEST_CASE("cancelling in a folder of small files stops at that file: what exists is whole, recorded and reported")
{
    // More files than one batch of entries, with a large one among them, whose copy needs the
    // copy thread that the small ones use.
    std::vector<files::Entry> entries;
    // Sizes run from 500 bytes for n = 0 to 4768 for n = 44, and the fill letter starts again at
    // 'a' for n = 26. No two of these files have equal contents, so a mix-up between targets
    // shows.
    for (int n = 0; n < 45; ++n) entries.push_back({"file" + std::to_string(n) + ".dat", Bytes(500 + 97 * n, 'a' + n % 26)});
    entries.push_back({"large.bin", Bytes(300000, 'L')});
    const char* cancelAt[] = {"file3.dat", "file40.dat", "large.bin"};
    for (bool one : {true, false})
    for (const std::string name : cancelAt) {
        CAPTURE(one);
        CAPTURE(name);
        // Declared before the fixture, so it is destroyed after it and covers the fixture's whole
        // life.
        files::Processors processors(one);
        Fixture f("progress_cancel_small");
        REQUIRE(f.session != nullptr);
        MakeTree(f.setup + "\\many", entries);
        f.recorder.cancelOnSource = name;
        CHECK(f.Install("many", "", 0) == INSTALL_CANCELLED);
        REQUIRE(f.recorder.cancelled);
        // The files in the order they were reported done; on several processors the copy of
        // the next file may be running beside the cancelled one's, and it is the only one that
        // ends after the cancel.
        std::vector<std::string> done;
        for (const logread::Report& r : f.recorder.reports)
            if (r.fileDone && !r.target.empty()) done.push_back(r.target.substr(r.target.rfind('\\') + 1));
        size_t cancelled = 0;
        while (cancelled < done.size() && done[cancelled] != name) ++cancelled;
        REQUIRE(cancelled < done.size());
        // The REQUIRE above keeps this unsigned subtraction from wrapping. With 5 files done and
        // the cancelled one at index 3, one file ended later, which is accepted only when
        // processors.several is set.
        CHECK(done.size() - cancelled - 1 <= (processors.several ? 1u : 0u));
        for (const files::Entry& e : entries) {
            CAPTURE(e.path);
            std::string target = f.dest + "\\" + e.path;
            bool exists = testutil::Exists(target);
            bool reportedDone = f.recorder.FileDoneFor(e.path) == 1;
            // Existence, one file-done report and one log record must agree for each entry,
            // including those never reached, which must have none of the three.
            CHECK(exists == reportedDone);
            CHECK(CountRecords(f.log, target) == (exists ? 1 : 0));
            // The cancelled file is left out because its copy may be incomplete.
            if (exists && e.path != name) CHECK(testutil::ReadFile(target) == e.contents);
        }
        CHECK(testutil::Exists(f.dest + "\\" + name));
    }
}

TEST_CASE("an abort raised from the step-complete report reaches the caller with nothing left open")
{
    struct Case {
        const char* name;
        bool cancelFirst;
    } cases[] = {{"progress_abort", false}, {"progress_abort_cancel", true}};
    for (const Case& c : cases) {
        CAPTURE(c.name);
        Fixture f(c.name);
        REQUIRE(f.session != nullptr);
        MakeTree(f.setup + "\\data", {{"a.txt", "a"}, {"sub\\b.txt", "b"}, {"big.bin", Bytes(kBigSize / 4, 'z')}});
        f.recorder.jumpOnStepComplete = true;
        if (c.cancelFirst) f.recorder.cancelOnSource = "big.bin";
        // The first return gives 0 and runs Install; the jump from the recorder comes back here
        // with a nonzero value. The frame must be filled before Install starts, and this function
        // must still be running when the jump happens. The jump runs no destructors in the frames
        // it skips, so the engine must have released its resources before it sends the
        // step-complete report.
        bool caught = __builtin_setjmp(f.recorder.abortFrame) != 0;
        if (!caught) f.Install("data", "", INSTALL_SUBFOLDERS);
        CHECK(caught);
        CHECK(f.recorder.abortedSession == f.session);
        CHECK(f.recorder.StepCompletes() == 1);
        CHECK(f.recorder.reports.back().stepComplete == 1);
        CHECK(CountRecords(f.log, f.dest + "\\big.bin") == 1);

        // The session is closed before the exclusive opens below, since its own hold on the log is
        // not what they test. Clearing the pointer keeps the closed session from being used again
        // through the fixture.
        CHECK(CloseInstallLog(f.session) == INSTALL_OK);
        f.session = nullptr;
        CHECK(logread::OpenExclusively(f.log));
        CHECK(logread::OpenExclusively(f.dest + "\\big.bin"));
        // After a cancel in big.bin this file may never have been copied, so it is checked only in
        // the uncancelled case.
        if (!c.cancelFirst) CHECK(logread::OpenExclusively(f.dest + "\\sub\\b.txt"));
        // No search is left open on the folders either.
        CHECK(testutil::RemoveTree(f.setup));
        CHECK(testutil::RemoveTree(f.dest));
    }
}

namespace {

// Bytes in use on the process heap, where the engine's blocks come from.
size_t HeapInUse()
{
    HANDLE heap = GetProcessHeap();
    // HeapWalk begins at the first block only when lpData is null, hence the zeroed entry.
    PROCESS_HEAP_ENTRY entry = {};
    size_t used = 0;
    // The lock keeps other threads from changing the heap during the walk.
    HeapLock(heap);
    while (HeapWalk(heap, &entry))
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) used += entry.cbData;
    HeapUnlock(heap);
    return used;
}

}  // namespace

TEST_CASE("aborted operations leave no heap blocks behind")
{
    Fixture f("progress_abort_heap");
    REQUIRE(f.session != nullptr);
    MakeTree(f.setup + "\\data", {{"a.txt", "a"}, {"sub\\b.txt", "b"}, {"big.bin", Bytes(300000, 'h')}});
    f.recorder.jumpOnStepComplete = true;
    // Room is reserved up front, and clear keeps the capacity, so the vector itself does not grow
    // between the two measurements.
    f.recorder.reports.reserve(1000);
    // Returns true when the jump arrived and false when Install returned normally. The frame is
    // filled anew on each call, because a jump is valid only while the call that filled it is
    // still running.
    auto aborted = [&f]() {
        f.recorder.reports.clear();
        f.recorder.cancelled = false;
        f.recorder.cancelOnSource = "big.bin";
        if (__builtin_setjmp(f.recorder.abortFrame)) return true;
        f.Install("data", "", INSTALL_SUBFOLDERS);
        return false;
    };
    // The first run records the items; later runs find them recorded and only copy again.
    REQUIRE(aborted());
    REQUIRE(aborted());
    // Emptying the list frees the strings held by the reports, so they do not count as used. The
    // same is done before the second measurement.
    f.recorder.reports.clear();
    size_t before = HeapInUse();
    int caught = 0;
    for (int i = 0; i < 5; ++i) caught += aborted() ? 1 : 0;
    f.recorder.reports.clear();
    CHECK(caught == 5);
    // The comparison is exact, so a single block lost in any of the five runs is enough to fail
    // it.
    CHECK(HeapInUse() == before);
}

namespace {

// The progress member is undefined until Look has run once. It is a shallow copy: its texts and
// flag pointers still refer to the reporter's data and are good only as long as that data lives.
struct Seen {
    InstallProgress progress;
    int calls = 0;
    int setCancel = 0;
};

// The session receives this function as a plain const void*, so the compiler cannot check that its
// signature fits the callback type.
void Look(InstallProgress* progress, void* userData)
{
    Seen* seen = (Seen*)userData;
    seen->progress = *progress;
    ++seen->calls;
    if (seen->setCancel) *progress->cancelFlag = 1;
}

}  // namespace

TEST_CASE("ReportProgress builds the record from the context and the copy")
{
    InstallSession* s = OpenInstallLog(nullptr, nullptr);
    REQUIRE(s != nullptr);
    Seen seen;
    SetInstallOption(s, INSTALL_OPT_CALLBACK, (const void*)&Look);
    SetInstallOption(s, INSTALL_OPT_USERDATA, &seen);

    // The rows also fix which condition wins. Skipped beats mismatch, as {1, 1, 0} gives
    // INSTALL_SKIPPED, and mismatch beats access, as {0, 1, 0} gives INSTALL_NO_SOURCE and not
    // INSTALL_CANNOT_WRITE. Only when both are 0 does the access value decide.
    struct Case {
        int skipped, mismatch, access, status;
    } statuses[] = {
        {1, 1, 0, INSTALL_SKIPPED}, {0, 1, 0, INSTALL_NO_SOURCE}, {0, 0, 0, INSTALL_CANNOT_WRITE},
        {0, 0, 3, INSTALL_RESTART}, {0, 0, 2, INSTALL_REPLACED},  {0, 0, 1, INSTALL_OK},
    };
    for (const Case& c : statuses) {
        CAPTURE(c.skipped);
        CAPTURE(c.mismatch);
        CAPTURE(c.access);
        CopyContext context;
        InitCopyContext(&context, s);
        context.stepBytes = 1000;
        context.deletedBytes = 7;
        context.pendingBytes = 9;
        context.skipped = c.skipped;
        context.targetAccess = c.access;
        CopyProgress copy = {"C:\\from.txt", "C:\\to.txt", 250, 0, 0, 0, c.mismatch, 0};
        ReportProgress(&copy, &context);
        CHECK(seen.progress.status == c.status);
        CHECK(seen.progress.session == s);
        // The 1000 bytes already done plus the 250 of the running copy.
        CHECK(seen.progress.stepBytes == 1250);
        CHECK(seen.progress.deletedBytes == 7);
        CHECK(seen.progress.pendingBytes == 9);
        CHECK(std::string(seen.progress.source) == "C:\\from.txt");
        CHECK(std::string(seen.progress.target) == "C:\\to.txt");
        // The flags point into the copy itself, so what the callback writes lands directly in the
        // copy's own fields.
        CHECK((const void*)seen.progress.cancelFlag == (const void*)&copy.cancel);
        CHECK((const void*)seen.progress.pauseFlag == (const void*)&copy.pause);
        CHECK(seen.progress.fileDone == 0);
        // A report in mid-copy leaves the context's total alone; otherwise each further chunk
        // report would add the same bytes again.
        CHECK(context.stepBytes == 1000);

        // The copy's last report counts its bytes as done.
        copy.final = 1;
        ReportProgress(&copy, &context);
        CHECK(seen.progress.fileDone == 1);
        CHECK(seen.progress.stepBytes == 1250);
        // The final report moves the 250 bytes into the context. The reported total stays 1250 and
        // does not become 1500, so they are not counted twice.
        CHECK(context.stepBytes == 1250);
    }

    // Without a copy: empty texts, flags of its own, and the callback's cancel is taken over.
    CopyContext context;
    InitCopyContext(&context, s);
    context.stepBytes = 42;
    // In a file report these two values would lead to another status. The step-complete report
    // must give INSTALL_OK regardless.
    context.skipped = 1;
    context.targetAccess = ACCESS_DENIED;
    seen.setCancel = 1;
    ReportStepComplete(&context);
    CHECK(seen.progress.stepComplete == 1);
    CHECK(seen.progress.status == INSTALL_OK);
    CHECK(seen.progress.stepBytes == 42);
    CHECK(seen.progress.fileDone == 0);
    // The texts are empty strings and not null, so a callback can read them without a check.
    CHECK(seen.progress.source[0] == 0);
    CHECK(seen.progress.target[0] == 0);
    CHECK(context.cancel == 1);

    // No callback: nothing is called, and the counters still move.
    SetInstallOption(s, INSTALL_OPT_CALLBACK, nullptr);
    int calls = seen.calls;
    // The total goes from 42 to 52 although no callback is set and context.cancel is still 1 from
    // the step above.
    CopyProgress copy = {"a", "b", 10, 0, 0, 1, 0, 0};
    ReportProgress(&copy, &context);
    CHECK(seen.calls == calls);
    CHECK(context.stepBytes == 52);
    CloseInstallLog(s);
}
