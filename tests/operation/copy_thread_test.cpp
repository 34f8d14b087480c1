// The copy thread an operation keeps for its copies: reused from copy to copy, left alone by a
// copy started from a callback of another, cancelled and paused like a copy's own thread; and
// the merged progress signal, which still ends with every byte and the exact space.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "file_copy.h"
#include "files_fixture.h"
#include "path_facts.h"

using files::Fixture;
using files::MakeTree;

namespace {

// The tests rely on two things about this size: a progress report comes at most once per chunk,
// and a source of up to one chunk is copied on the calling thread, so cases sit on both sides of
// it.
const unsigned kChunk = 65536;
const unsigned kLarge = 256 * kChunk;   // 16 MiB

// One report as it stood when it arrived; the values are copied out because the progress structure
// belongs to the running copy and goes on changing. CheckReports and Finals rely on final being 0
// or 1.
struct Report {
    unsigned bytesDone;
    int final;
    DWORD thread;
    int sizeMismatch;
};

struct Recorder;
typedef void (*Hook)(CopyProgress*, Recorder*);

// Records every report; the hook acts on the first progress (not final) report.
struct Recorder {
    std::vector<Report> reports;
    Hook onFirstProgress = nullptr;
    bool firstSeen = false;
    // Points at the caller's own pointer, not at a copy of it, so a nested copy asks for the very
    // thread the outer copy is using.
    CopyThread** thread = nullptr;   // the thread the copy runs on, for a hook's nested copy
    // A folder or a file path, as the test's hook needs; the hooks are lambdas without captures,
    // as a plain function pointer demands, so everything they use must travel in the recorder.
    std::string watched;
    // Sizes of the target as a directory listing gives them: at the moment of cancelling, once a
    // paused copy has stopped growing, and 600 ms after that.
    unsigned sizeAtCancel = 0;
    unsigned heldEarly = 0;
    unsigned heldLate = 0;
    // Stays -1 if the hook did not run, which keeps that case apart from a nested copy that ran
    // and returned 0.
    int nestedResult = -1;

    std::vector<Report> Progress() const
    {
        std::vector<Report> out;
        for (const Report& r : reports)
            if (!r.final) out.push_back(r);
        return out;
    }
    int Finals() const
    {
        int n = 0;
        for (const Report& r : reports) n += r.final;
        return n;
    }
};

void Record(CopyProgress* p, void* context)
{
    Recorder* rec = static_cast<Recorder*>(context);
    rec->reports.push_back({p->bytesDone, p->final, GetCurrentThreadId(), p->sizeMismatch});
    if (!p->final && !rec->firstSeen) {
        // Set before the hook is called, so a report that reaches this recorder while the hook is
        // still running cannot start the hook again.
        rec->firstSeen = true;
        if (rec->onFirstProgress) rec->onFirstProgress(p, rec);
    }
}

int Copy(CopyThread** thread, const std::string& source, const std::string& target, Recorder* rec)
{
    // Must be set before the copy starts, since a hook reads it while CopyFoundFile is still
    // running. The size passed below is the one listed now, so copies made through this helper see
    // an unchanged source.
    rec->thread = thread;
    return CopyFoundFile(thread, source.c_str(), testutil::ListedSize(source), target.c_str(), 0, Record, rec, 1);
}

// What a copy's reports must show: all on the calling thread, growing progress whose last
// report holds every byte written, one final report with the space on the target's drive.
void CheckReports(const Recorder& rec, unsigned size, const std::string& target)
{
    // The test calls both the copy and this check on one thread, so the current id is that of the
    // copy's caller; a report sent straight from the copy thread would fail here.
    for (const Report& r : rec.reports) CHECK(r.thread == GetCurrentThreadId());
    std::vector<Report> progress = rec.Progress();
    if (size) {
        REQUIRE_FALSE(progress.empty());
        CHECK(progress.back().bytesDone == size);
    } else {
        CHECK(progress.empty());
    }
    // Chunks rounded up, the most reports possible when no signals merge: 3 * 65536 + 1234 bytes
    // give (197842 + 65535) / 65536 = 4, one byte gives 1 and an empty file 0.
    CHECK(progress.size() <= (size + kChunk - 1) / kChunk);
    // Equal neighbours are accepted. The final report is left out of this list because its
    // bytesDone is the space on the drive, not the bytes written so far.
    for (size_t i = 1; i < progress.size(); ++i) CHECK(progress[i].bytesDone >= progress[i - 1].bytesDone);
    // Ends the test case on failure, because back() below needs at least one report.
    REQUIRE(rec.Finals() == 1);
    CHECK(rec.reports.back().final == 1);
    CHECK(rec.reports.back().bytesDone == logread::Space(size, target));
}

}  // namespace

TEST_CASE("the kept copy thread serves copy after copy, each ending with every byte and the exact space")
{
    std::string dir = testutil::FreshDir("thread_reuse");
    struct Case {
        const char* name;
        unsigned size;
    } cases[] = {
        {"one byte", 1},           {"nothing", 0},
        {"one chunk", kChunk},     {"several chunks and a tail", 3 * kChunk + 1234},
        {"16 MiB", kLarge},        {"one byte again", 1},
    };
    // The caller owns the thread: CopyFoundFile fills this pointer when it first needs a thread,
    // and the test ends it with EndCopyThread after the last copy.
    CopyThread* thread = nullptr;
    CopyThread* kept = nullptr;
    for (const Case& c : cases) {
        CAPTURE(c.name);
        std::string source = dir + "\\source.bin", target = dir + "\\target.bin";
        // Removes the previous case's result, so that the comparison below can only be met by what
        // this copy wrote.
        testutil::RemoveTree(target);
        testutil::WriteFile(source, testutil::Pattern(c.size, c.size));
        Recorder rec;
        CHECK(Copy(&thread, source, target, &rec) == 1);
        CHECK(testutil::ReadFile(target) == testutil::ReadFile(source));
        CheckReports(rec, c.size, target);
        // Started at the first copy of more than one chunk and the same one ever after; a file
        // of one chunk at most is copied on the calling thread and needs none.
        if (c.size <= kChunk) {
            // Holds in both phases: for the first three cases kept is still null, so no thread may
            // have been started; for the closing one-byte case the thread from the earlier large
            // copies must still be there, unchanged.
            CHECK(thread == kept);
            continue;
        }
        REQUIRE(thread != nullptr);
        if (!kept) kept = thread;
        CHECK(thread == kept);
    }
    // Signals merge: a large file makes far fewer reports than it has chunks.
    Recorder large;
    std::string source = dir + "\\source.bin", target = dir + "\\large.bin";
    testutil::WriteFile(source, testutil::Pattern(kLarge, 7));
    CHECK(Copy(&thread, source, target, &large) == 1);
    // 16 MiB is 256 chunks, so fewer than 128 progress reports are allowed; the last one must
    // still carry the full byte count, whatever was merged before it.
    CHECK(large.Progress().size() < kLarge / kChunk / 2);
    CHECK(large.Progress().back().bytesDone == kLarge);
    EndCopyThread(thread);
    testutil::RemoveTree(dir);
}

TEST_CASE("a source whose size changed since the search is not copied, on the calling thread or the kept one")
{
    std::string dir = testutil::FreshDir("thread_changed");
    struct Case {
        const char* name;
        // The pairs cover both ways of copying: the searched size is at most one chunk in the
        // first three and above it in the last two, while the actual size may fall on the other
        // side.
        unsigned searched, actual;
    } cases[] = {
        {"small file grew", 100, 200},
        {"small file shrank", 5000, 10},
        {"small file grew past one chunk", kChunk, kChunk + 1},
        {"large file shrank to one chunk", 3 * kChunk, kChunk},
        {"large file grew", 3 * kChunk, 3 * kChunk + 1},
    };
    CopyThread* thread = nullptr;
    for (const Case& c : cases) {
        CAPTURE(c.name);
        std::string source = dir + "\\source.bin", target = dir + "\\target.bin";
        testutil::WriteFile(source, testutil::Pattern(c.actual, 11));
        Recorder rec;
        // Called directly instead of through Copy, which would list the file's present size and so
        // hide the change.
        CHECK(CopyFoundFile(&thread, source.c_str(), c.searched, target.c_str(), 0, Record, &rec, 1) == 0);
        REQUIRE(rec.Finals() == 1);
        CHECK(rec.reports.back().final == 1);
        CHECK(rec.reports.back().sizeMismatch == 1);
        // The final report counts the space of the searched size, not of the file found: with 100
        // searched and 200 actual it is the space of 100 bytes.
        CHECK(rec.reports.back().bytesDone == logread::Space(c.searched, target));
        for (const Report& r : rec.reports) CHECK(r.thread == GetCurrentThreadId());
        CHECK(testutil::ReadFile(target) != testutil::ReadFile(source));
    }
    EndCopyThread(thread);
    testutil::RemoveTree(dir);
}

TEST_CASE("a copy started from a callback of a copy on the kept thread runs on a thread of its own")
{
    std::string dir = testutil::FreshDir("thread_nested");
    std::string large = dir + "\\large.bin", small = dir + "\\small.bin";
    testutil::WriteFile(large, testutil::Pattern(kLarge, 3));
    testutil::WriteFile(small, testutil::Pattern(3 * kChunk + 5, 4));
    CopyThread* thread = nullptr;
    Recorder outer;
    outer.watched = dir;
    // Runs inside the outer copy's report, on the calling thread. The nested source has three
    // chunks and 5 bytes, more than the calling thread copies alone, so it does need a copy thread
    // while the shared one is taken.
    outer.onFirstProgress = [](CopyProgress*, Recorder* r) {
        // The same thread is asked for while it is busy with the outer copy.
        Recorder nested;
        r->nestedResult = Copy(r->thread, r->watched + "\\small.bin", r->watched + "\\small copy.bin", &nested);
        CHECK(nested.Finals() == 1);
        CHECK(nested.reports.back().bytesDone == logread::Space(3 * kChunk + 5, r->watched));
    };
    CHECK(Copy(&thread, large, dir + "\\large copy.bin", &outer) == 1);
    CHECK(outer.nestedResult == 1);
    CHECK(testutil::ReadFile(dir + "\\small copy.bin") == testutil::ReadFile(small));
    CHECK(testutil::ReadFile(dir + "\\large copy.bin") == testutil::ReadFile(large));
    // Checks that the nested copy left no trace in the outer one: its reports still grow to 16
    // MiB, end once and arrive on the calling thread. The folder serves only to name the drive.
    CheckReports(outer, kLarge, dir);

    // The kept thread is free again afterwards.
    Recorder after;
    CHECK(Copy(&thread, small, dir + "\\small again.bin", &after) == 1);
    CHECK(testutil::ReadFile(dir + "\\small again.bin") == testutil::ReadFile(small));
    EndCopyThread(thread);
    testutil::RemoveTree(dir);
}

TEST_CASE("cancel and pause work on the kept copy thread, and it serves the next copy after either")
{
    std::string dir = testutil::FreshDir("thread_cancel_pause");
    std::string large = dir + "\\large.bin", small = dir + "\\small.bin";
    testutil::WriteFile(large, testutil::Pattern(kLarge, 5));
    testutil::WriteFile(small, "small");
    CopyThread* thread = nullptr;
    Recorder first;
    REQUIRE(Copy(&thread, small, dir + "\\first.bin", &first) == 1);

    // doctest runs the whole test case again for each subcase, so the setup above and the next
    // copy at the end are carried out once after a cancel and once after a pause, each time with a
    // new thread pointer.
    SUBCASE("cancel from the first progress report")
    {
        Recorder rec;
        rec.watched = dir + "\\cancelled.bin";
        rec.onFirstProgress = [](CopyProgress* p, Recorder* r) {
            p->cancel = 1;
            // Read after cancel is set, so everything written before the request is already
            // counted and at most the one chunk in flight can be added later.
            r->sizeAtCancel = testutil::ListedSize(r->watched);
        };
        CHECK(Copy(&thread, large, rec.watched, &rec) == 0);
        unsigned written = testutil::ListedSize(rec.watched);
        CHECK(written <= rec.sizeAtCancel + kChunk);
        CHECK(written < kLarge);
        REQUIRE(rec.Finals() == 1);
        // Even a cancelled copy ends with the space of the whole source, not of the part written.
        CHECK(rec.reports.back().bytesDone == logread::Space(kLarge, dir));
        // The chunk in flight, if any, and the final report.
        CHECK(rec.reports.size() <= 3);
    }
    SUBCASE("pause from the first progress report")
    {
        Recorder rec;
        rec.watched = dir + "\\paused.bin";
        rec.onFirstProgress = [](CopyProgress* p, Recorder* r) {
            p->pause = 1;
            unsigned previous = testutil::ListedSize(r->watched);
            // A chunk in flight may still land after the pause is set, so this waits until two
            // listings 50 ms apart agree, for 40 rounds or about 2 seconds at most.
            for (int i = 0; i < 40; ++i) {
                Sleep(50);
                unsigned now = testutil::ListedSize(r->watched);
                if (now == previous) break;
                previous = now;
            }
            // The two sizes 600 ms apart must match, which shows that the copy thread is really
            // held. The hook does not clear pause itself, yet the copy is expected to finish once
            // the hook returns.
            r->heldEarly = testutil::ListedSize(r->watched);
            Sleep(600);
            r->heldLate = testutil::ListedSize(r->watched);
        };
        DWORD start = GetTickCount();
        CHECK(Copy(&thread, large, rec.watched, &rec) == 1);
        // The hook sleeps at least 50 + 600 ms. The unsigned subtraction stays right even if the
        // tick count wraps to 0 in between.
        CHECK(GetTickCount() - start >= 650);
        CHECK(rec.heldEarly == rec.heldLate);
        CHECK(rec.heldLate < kLarge);
        CHECK(testutil::ReadFile(rec.watched) == testutil::ReadFile(large));
        CheckReports(rec, kLarge, dir);
    }
    // A cancel or pause left behind on the kept thread would show here as a failed or incomplete
    // copy.
    Recorder next;
    CHECK(Copy(&thread, large, dir + "\\next.bin", &next) == 1);
    CHECK(testutil::ReadFile(dir + "\\next.bin") == testutil::ReadFile(large));
    CheckReports(next, kLarge, dir);
    EndCopyThread(thread);
    testutil::RemoveTree(dir);
}

namespace {

// Installs a file of its own from the first progress report of the outer operation's big file.
struct NestingRecorder {
    logread::Recorder outer;
    InstallSession* session = nullptr;
    // -1 means not started, -2 means running, and anything else is the result of the nested
    // InstallFiles.
    int nestedResult = -1;
};

void NestingReport(InstallProgress* progress, void* userData)
{
    NestingRecorder* n = static_cast<NestingRecorder*>(userData);
    // Both operations run on one session with one callback, so the nested one's reports land in
    // this recorder too, among those of the outer one.
    logread::RecordReport(progress, &n->outer);
    std::string source = progress->source;
    if (n->nestedResult == -1 && !progress->fileDone && !progress->stepComplete &&
        source.find("big.bin") != std::string::npos) {
        // Set before the call because the nested installation reports through this same function;
        // with the value no longer -1, neither those reports nor later ones for big.bin start
        // another installation.
        n->nestedResult = -2;
        n->nestedResult = InstallFiles(n->session, "extra.txt", "extra\\extra.txt", 0);
    }
}

}  // namespace

TEST_CASE("an installation started from a callback of another has its own copy thread and facts")
{
    Fixture f("thread_nested_install");
    REQUIRE(f.session != nullptr);
    MakeTree(f.setup, {{"data\\big.bin", testutil::Pattern(kLarge, 9)},
                       {"data\\a.txt", "a"},
                       {"data\\sub\\b.txt", "bb"},
                       {"extra.txt", "extra"}});
    NestingRecorder n;
    n.session = f.session;
    SetInstallOption(f.session, INSTALL_OPT_CALLBACK, (const void*)&NestingReport);
    SetInstallOption(f.session, INSTALL_OPT_USERDATA, &n);
    CHECK(f.Install("data", "", INSTALL_SUBFOLDERS) == INSTALL_OK);
    CHECK(n.nestedResult == INSTALL_OK);
    CHECK(testutil::ReadFile(f.dest + "\\extra\\extra.txt") == "extra");
    CHECK(testutil::ReadFile(f.dest + "\\big.bin") == testutil::ReadFile(f.setup + "\\data\\big.bin"));
    CHECK(testutil::ReadFile(f.dest + "\\sub\\b.txt") == "bb");
    CHECK(logread::CountRecords(f.log, f.dest + "\\extra\\extra.txt") == 1);
    CHECK(logread::CountRecords(f.log, f.dest + "\\sub\\b.txt") == 1);
    // Both operations ended with their own step, the outer one last with its own total.
    CHECK(n.outer.StepCompletes() == 2);
    CHECK(n.outer.reports.back().stepComplete == 1);
    // Only the outer operation's three files, of 16 MiB, 1 byte and 2 bytes; the space of
    // extra.txt belongs to the nested step and must not appear here.
    unsigned total = logread::Space(kLarge, f.dest) + logread::Space(1, f.dest) + logread::Space(2, f.dest);
    CHECK(n.outer.StepBytes() == total);
}

TEST_CASE("every file's last report adds exactly its space, however its progress signals merged")
{
    Fixture f("thread_exact_bytes");
    REQUIRE(f.session != nullptr);
    std::vector<std::pair<std::string, unsigned>> sizes = {
        {"zero.bin", 0}, {"one.bin", 1}, {"chunk.bin", kChunk}, {"tail.bin", 5 * kChunk + 77}, {"big.bin", kLarge + 3}};
    std::vector<files::Entry> entries;
    for (const auto& s : sizes) entries.push_back({"data\\" + s.first, testutil::Pattern(s.second, s.second)});
    MakeTree(f.setup, entries);
    CHECK(f.Install("data", "", 0) == INSTALL_OK);

    // before holds stepBytes as of the last finished file, so the difference at the next finished
    // file is what that file alone added.
    unsigned before = 0, total = 0;
    for (const logread::Report& r : f.recorder.reports) {
        if (r.stepComplete) continue;
        if (!r.fileDone) {
            CHECK(r.stepBytes >= before);
            continue;
        }
        // The destination folder's own report brings no bytes.
        if (r.source.empty()) {
            CHECK(r.stepBytes == before);
            continue;
        }
        unsigned size = 0;
        // Finds the size by the end of the source path. The length test keeps the start position
        // from wrapping below zero, and no name in the list is the ending of another, so at most
        // one matches.
        for (const auto& s : sizes)
            if (r.source.size() >= s.first.size() && r.source.compare(r.source.size() - s.first.size(), s.first.size(), s.first) == 0)
                size = s.second;
        CAPTURE(r.source);
        CHECK(r.stepBytes - before == logread::Space(size, f.dest));
        before = r.stepBytes;
        total += logread::Space(size, f.dest);
    }
    CHECK(f.recorder.StepBytes() == total);
    for (const auto& s : sizes)
        CHECK(testutil::ReadFile(f.dest + "\\" + s.first) == testutil::ReadFile(f.setup + "\\data\\" + s.first));
}

namespace {

// A sparse file of 4 GiB and some bytes: a directory search reports only its low 32 bits, so its
// open always finds another size.
void MakeHugeFile(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    REQUIRE(h != INVALID_HANDLE_VALUE);
    // The high half of the 64-bit position: 1 * 4 GiB + 10 = 4294967306 bytes, whose low 32 bits
    // are 10. SetEndOfFile then sets that size without any data being written.
    LONG high = 1;
    SetFilePointer(h, 10, &high, FILE_BEGIN);
    REQUIRE(SetEndOfFile(h));
    CloseHandle(h);
}

}  // namespace

TEST_CASE("a counting run opens every source, half of them on its copy thread, and sees every changed size")
{
    Fixture f("thread_counting_opens", 0);
    REQUIRE(f.session != nullptr);
    MakeTree(f.setup, {{"data\\", ""}});
    // Enough files for several batches, changed ones among them wherever the search lists them.
    std::vector<std::string> huge;
    for (int i = 0; i < 80; ++i) {
        std::string name = "file" + std::to_string(i) + ".bin";
        // Picks 2, 7, 12 and so on up to 77, which makes 16 of the 80 files huge.
        if (i % 5 == 2) {
            MakeHugeFile(f.setup + "\\data\\" + name);
            huge.push_back(name);
        } else {
            testutil::WriteFile(f.setup + "\\data\\" + name, std::string(100 + i, 'c'));
        }
    }
    // The run as a whole succeeds although 16 sources fail; the failures show only in the status
    // of each file's own report. The destination must not have been created.
    CHECK(f.Install("data", "", 0) == INSTALL_OK);
    CHECK_FALSE(testutil::Exists(f.dest));
    unsigned total = 0;
    int reported = 0;
    for (const logread::Report& r : f.recorder.reports) {
        if (!r.fileDone || r.source.empty()) continue;
        ++reported;
        std::string name = r.source.substr(r.source.rfind('\\') + 1);
        bool changed = false;
        for (const std::string& h : huge) changed = changed || h == name;
        CAPTURE(name);
        CHECK(r.status == (changed ? INSTALL_NO_SOURCE : INSTALL_OK));
        // A changed file still counts with the 10 bytes the search listed for it; the others count
        // with their real size, 100 to 179 bytes.
        unsigned size = changed ? 10 : (unsigned)testutil::ReadFile(f.setup + "\\data\\" + name).size();
        total += logread::Space(size, f.dest);
    }
    CHECK(reported == 80);
    CHECK(f.recorder.StepBytes() == total);
    testutil::RemoveTree(f.setup);
}
