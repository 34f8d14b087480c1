// The threaded copy: data, times, progress reports, pause, cancel, size changes, failures and
// the counting run. Drive T: is a 1 MiB tmpfs (tiny_drive.sh).
#include <doctest/doctest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "file_copy.h"
#include "test_util.h"

namespace {

// The step the tests take the copy to work in. The case sizes, the limit on the number of reports
// and the amount that may still be written after a cancel are all reckoned from it.
const unsigned kChunk = 65536;

// The values of one CopyProgress as they stood when the callback was entered. They are copied
// because the structure belongs to the running copy and the hooks change it. The two names are
// kept as bare pointers, so they are good only while the caller's strings live.
struct Report {
    unsigned bytesDone;
    int final;
    int sizeMismatch;
    // Read before a hook can set pause, so a 1 here means a pause left over from an earlier
    // report.
    int pauseOnEntry;
    DWORD thread;
    const char* source;
    const char* target;
    int copyFailure;
};

// Records every callback; optional hooks act on the first progress (non-final) report.
struct Recorder {
    std::vector<Report> reports;
    void (*onFirstProgress)(CopyProgress*, Recorder*) = nullptr;
    bool firstSeen = false;
    // Set by the hooks.
    unsigned sizeAtCancel = 0;
    // Target sizes read at the start and the end of a paused stretch; equal values mean nothing
    // was written in between.
    unsigned heldSizeEarly = 0;
    unsigned heldSizeLate = 0;
    std::string watched;
    // A copy that stops advancing but keeps reporting would run forever: give up after this.
    size_t reportLimit = 100000;
    bool runaway = false;

    std::vector<Report> Progress() const
    {
        std::vector<Report> out;
        for (const Report& r : reports) if (!r.final) out.push_back(r);
        return out;
    }
    // Adds up the flags, so it counts the final reports as long as final is 0 or 1. Most tests
    // demand exactly 1 before they look at the last report.
    int Finals() const
    {
        int n = 0;
        for (const Report& r : reports) n += r.final;
        return n;
    }
};

// The callback handed to CopyFileThreaded, with the Recorder as its context. It stores the report
// first and runs the hook afterwards, so a hook's changes to pause or cancel never show in the
// report that triggered it.
void Record(CopyProgress* p, void* context)
{
    Recorder* rec = static_cast<Recorder*>(context);
    rec->reports.push_back(
        {p->bytesDone, p->final, p->sizeMismatch, p->pause, GetCurrentThreadId(), p->source, p->target, p->copyFailure});
    if (!p->final && !rec->firstSeen) {
        rec->firstSeen = true;
        if (rec->onFirstProgress) rec->onFirstProgress(p, rec);
    }
    // The report after the limit sets cancel: with a limit of 58 that is the 59th. The copy then
    // returns as a cancelled one would, and runaway lets a test tell this ending from a real
    // failure.
    if (rec->reports.size() > rec->reportLimit) {
        rec->runaway = true;
        p->cancel = 1;
    }
}

// A file of any size without holding it in memory: one pattern block repeated.
void WriteSized(const std::string& path, unsigned size)
{
    // The block is 17 bytes longer than a chunk, so its repeats do not line up with the chunks.
    // The second chunk starts at byte 65536 of the block, the third at byte 65519 of its second
    // repeat. A chunk written twice or in the wrong place is therefore not hidden by the
    // repetition.
    std::string block = testutil::Pattern(kChunk + 17, size);
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(h != INVALID_HANDLE_VALUE);
    unsigned left = size;
    // A size of 0 writes nothing and leaves an empty file. For 197842 bytes the loop writes three
    // whole blocks of 65553 and a rest of 1183.
    while (left) {
        DWORD n = left < block.size() ? left : (DWORD)block.size(), w = 0;
        REQUIRE(::WriteFile(h, block.data(), n, &w, nullptr));
        left -= w;
    }
    CloseHandle(h);
}

// The space a file of this size takes on the drive of the path: whole clusters plus 400.
unsigned ExpectedSpace(unsigned size, const std::string& path)
{
    // Takes the drive root, such as "T:\", so the path must begin with a drive letter, a colon and
    // a backslash.
    std::string root = path.substr(0, 3);
    DWORD spc = 0, bps = 0, fc = 0, tc = 0;
    REQUIRE(GetDiskFreeSpaceA(root.c_str(), &spc, &bps, &fc, &tc));
    unsigned cluster = spc * bps;
    // Rounds up to whole clusters. With clusters of 4096 bytes, 100000 bytes need 25 of them,
    // which gives 102400 + 400 = 102800.
    unsigned clusters = (size + cluster - 1) / cluster;
    // An empty file still counts as one cluster, so sizes 0 and 1 give the same result.
    if (clusters == 0) clusters = 1;
    return clusters * cluster + 400;
}

// If the file cannot be read, the zeroed structure yields a time of 0, which does not match the
// date AgeFile sets.
FILETIME LastWrite(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA d = {};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &d);
    return d.ftLastWriteTime;
}

// Puts a file's last-write time into the past, so a copy that keeps "now" shows.
void AgeFile(const std::string& path)
{
    SYSTEMTIME st = {};
    st.wYear = 2001; st.wMonth = 3; st.wDay = 14; st.wHour = 15; st.wMinute = 9; st.wSecond = 26;
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    // Must run after the file's contents are written, since a later write would bring the time
    // back to now. The null arguments below leave the creation and access times alone.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    REQUIRE(h != INVALID_HANDLE_VALUE);
    SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
}

bool SameTime(const FILETIME& a, const FILETIME& b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Reads both files whole into memory. The result is a plain bool, so a failed check does not print
// megabytes of contents.
bool FilesEqual(const std::string& a, const std::string& b)
{
    std::string x = testutil::ReadFile(a), y = testutil::ReadFile(b);
    return x.size() == y.size() && x == y;
}

}  // namespace

TEST_CASE("a copy moves every byte, keeps the last-write time and reports growing progress")
{
    std::string dir = testutil::FreshDir("copy_data");
    struct Case { const char* name; unsigned size; } cases[] = {
        {"one byte", 1},
        {"less than a chunk", 40000},
        {"exactly one chunk", kChunk},
        {"several chunks and a tail", 3 * kChunk + 1234},
        {"an exact multiple of 64 KiB", 5 * kChunk},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        std::string src = dir + "\\source.bin", dst = dir + "\\target.bin";
        // Without this, the target of the previous case could stand in for one the copy failed to
        // write.
        testutil::RemoveTree(dst);
        WriteSized(src, c.size);
        AgeFile(src);
        Recorder rec;
        int result = CopyFileThreaded(src.c_str(), dst.c_str(), Record, &rec, 1);
        CHECK(result == 1);
        CHECK(FilesEqual(src, dst));
        CHECK(SameTime(LastWrite(src), LastWrite(dst)));

        std::vector<Report> progress = rec.Progress();
        // Rounds up: 3 * 65536 + 1234 bytes make 4 chunks, 5 * 65536 make exactly 5. This is only
        // an upper limit for the reports, as several chunks may be done before the caller looks at
        // the count again.
        unsigned chunks = (c.size + kChunk - 1) / kChunk;
        CHECK(progress.size() >= 1);
        CHECK(progress.size() <= chunks);
        // A chunk that ends between the caller's reset and its read of the count gives one more
        // report with the same count; the count itself never goes back.
        for (size_t i = 1; i < progress.size(); ++i) CHECK(progress[i].bytesDone >= progress[i - 1].bytesDone);
        // The CHECK on the size above does not stop the test, so back() needs this guard against
        // an empty list.
        if (!progress.empty()) CHECK(progress.back().bytesDone == c.size);
        REQUIRE(rec.Finals() == 1);
        CHECK(rec.reports.back().final == 1);
        CHECK(rec.reports.back().bytesDone == ExpectedSpace(c.size, dst));
        CHECK(rec.reports.back().sizeMismatch == 0);
        for (const Report& r : rec.reports) {
            // Reports must arrive on the thread that called the copy. The Recorder relies on this,
            // as it has no lock.
            CHECK(r.thread == GetCurrentThreadId());
            // Unless doctest is set to treat char pointers as text, this compares addresses: the
            // report must hand on the caller's own strings.
            CHECK(r.source == src.c_str());
            CHECK(r.target == dst.c_str());
        }
    }
}

TEST_CASE("a copy without a callback copies all the same")
{
    std::string dir = testutil::FreshDir("copy_nocb");
    std::string src = dir + "\\source.bin", dst = dir + "\\target.bin";
    WriteSized(src, 2 * kChunk + 5);
    CHECK(CopyFileThreaded(src.c_str(), dst.c_str(), nullptr, nullptr, 1) == 1);
    CHECK(FilesEqual(src, dst));
}

TEST_CASE("a zero-length source gives an empty target and one final report of one cluster")
{
    std::string dir = testutil::FreshDir("copy_empty");
    std::string src = dir + "\\empty.txt", dst = dir + "\\copy.txt";
    testutil::WriteFile(src, "");
    // The target starts out longer than the source, so the copy must cut it down and not merely
    // open it.
    testutil::WriteFile(dst, "old content that must go");
    Recorder rec;
    CHECK(CopyFileThreaded(src.c_str(), dst.c_str(), Record, &rec, 1) == 1);
    CHECK(testutil::Exists(dst));
    CHECK(testutil::ListedSize(dst) == 0);
    CHECK(rec.Progress().empty());
    REQUIRE(rec.reports.size() == 1);
    CHECK(rec.reports[0].final == 1);
    CHECK(rec.reports[0].bytesDone == ExpectedSpace(0, dst));
    CHECK(rec.reports[0].bytesDone == ExpectedSpace(1, dst));
}

TEST_CASE("cancelling from the first progress report stops the copy within one chunk")
{
    std::string dir = testutil::FreshDir("copy_cancel");
    std::string src = dir + "\\large.bin", dst = dir + "\\large_copy.bin";
    const unsigned size = 256 * kChunk;   // 16 MiB
    WriteSized(src, size);
    Recorder rec;
    rec.watched = dst;
    // The hook must have no captures to convert to a plain function pointer, so it reaches the
    // test's data through the Recorder. Cancel is set before the size is read; the other way
    // round, chunks written in between would break the limit checked below.
    rec.onFirstProgress = [](CopyProgress* p, Recorder* r) {
        p->cancel = 1;
        // Whatever the copy thread has written by now, it may finish at most the chunk it is in.
        r->sizeAtCancel = testutil::ListedSize(r->watched);
    };
    CHECK(CopyFileThreaded(src.c_str(), dst.c_str(), Record, &rec, 1) == 0);
    unsigned written = testutil::ListedSize(dst);
    CHECK(written <= rec.sizeAtCancel + kChunk);
    CHECK(written < size);
    REQUIRE(rec.Finals() == 1);
    CHECK(rec.reports.back().final == 1);
    // The final report gives the space for the whole source even though the copy stopped early.
    CHECK(rec.reports.back().bytesDone == ExpectedSpace(size, dst));
    // Reports after the cancel can only be the chunk in flight and the final one.
    CHECK(rec.reports.size() <= 3);
}

TEST_CASE("pausing in a report holds the copy until the report returns")
{
    std::string dir = testutil::FreshDir("copy_pause");
    std::string src = dir + "\\large.bin", dst = dir + "\\large_copy.bin";
    const unsigned size = 256 * kChunk;
    WriteSized(src, size);
    Recorder rec;
    rec.watched = dst;
    rec.onFirstProgress = [](CopyProgress* p, Recorder* r) {
        p->pause = 1;
        // The thread finishes the chunk it is in, then waits: wait for the size to settle.
        unsigned previous = testutil::ListedSize(r->watched);
        // Waits at most 40 * 50 ms, 2 seconds, and stops once two readings 50 ms apart agree. At
        // least one Sleep(50) always runs.
        for (int i = 0; i < 40; ++i) {
            Sleep(50);
            unsigned now = testutil::ListedSize(r->watched);
            if (now == previous) break;
            previous = now;
        }
        r->heldSizeEarly = testutil::ListedSize(r->watched);
        Sleep(600);
        r->heldSizeLate = testutil::ListedSize(r->watched);
    };
    DWORD start = GetTickCount();
    CHECK(CopyFileThreaded(src.c_str(), dst.c_str(), Record, &rec, 1) == 1);
    DWORD elapsed = GetTickCount() - start;
    CHECK(rec.heldSizeEarly == rec.heldSizeLate);
    // The copy must have been held midway; a copy already complete would also show two equal
    // sizes.
    CHECK(rec.heldSizeLate < size);
    // The hook sleeps at least 50 + 600 ms, and the call cannot return before its callback does.
    CHECK(elapsed >= 650);
    CHECK(FilesEqual(src, dst));
    // The pause lasts only for the report that asked for it.
    for (size_t i = 1; i < rec.reports.size(); ++i) CHECK(rec.reports[i].pauseOnEntry == 0);
    CHECK(rec.Finals() == 1);
}

namespace {

// Shared between the test and its resizing thread. The path is set before the thread starts and
// only read afterwards; stop is volatile so that the loop reads it anew on each round.
struct Resizer {
    std::string path;
    volatile LONG stop;
};

// Keeps switching the file between two sizes, holding it only for an instant each time, so a
// copy finds it between a change and the next.
DWORD WINAPI ResizeLoop(void* parameter)
{
    Resizer* r = static_cast<Resizer*>(parameter);
    DWORD sizes[2] = {3000, 7000};
    for (unsigned i = 0; !r->stop; ++i) {
        HANDLE h = CreateFileA(r->path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        // The round number still advances after a failed open, so two successful rounds in a row
        // may set the same size.
        if (h == INVALID_HANDLE_VALUE) continue;   // the copy holds it
        SetFilePointer(h, sizes[i & 1], nullptr, FILE_BEGIN);
        SetEndOfFile(h);
        CloseHandle(h);
    }
    return 0;
}

}  // namespace

TEST_CASE("a source whose size changed since the directory search is not copied")
{
    std::string dir = testutil::FreshDir("copy_mismatch");
    std::string src = dir + "\\changing.bin", dst = dir + "\\copy.bin";
    testutil::WriteFile(src, std::string(3000, 'a'));
    Resizer resizer = {src, 0};
    HANDLE thread = CreateThread(nullptr, 0, ResizeLoop, &resizer, 0, nullptr);
    REQUIRE(thread != nullptr);
    bool mismatchSeen = false;
    // Meeting the file between two changes is a matter of timing, hence up to 500 attempts. An
    // attempt without a mismatch only has to give one final report; whether it copied is not
    // judged.
    for (int attempt = 0; attempt < 500 && !mismatchSeen; ++attempt) {
        testutil::RemoveTree(dst);
        Recorder rec;
        int result = CopyFileThreaded(src.c_str(), dst.c_str(), Record, &rec, 1);
        REQUIRE(rec.Finals() == 1);
        if (rec.reports.back().sizeMismatch) {
            mismatchSeen = true;
            CHECK(result == 0);
            CHECK(rec.Progress().empty());
            CHECK(rec.reports.back().copyFailure == COPY_READ_FAILED);
            // The target is never touched for a source that is not whole.
            CHECK_FALSE(testutil::Exists(dst));
        }
    }
    // The thread uses the resizer on this function's stack, so it must have ended before the
    // function returns.
    resizer.stop = 1;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CHECK(mismatchSeen);
}

TEST_CASE("a source of 4 GB or more never passes for its low 32 bits")
{
    // The directory search's size is kept in 32 bits: 4 GiB + 10 bytes would look like a
    // 10-byte file. A sparse file takes no disk space.
    std::string dir = testutil::FreshDir("copy_huge");
    std::string src = dir + "\\huge.bin", dst = dir + "\\copy.bin";
    HANDLE h = CreateFileA(src.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    REQUIRE(h != INVALID_HANDLE_VALUE);
    // The high half of the size: 1 * 2^32 + 10 = 4294967306 bytes.
    LONG high = 1;
    SetFilePointer(h, 10, &high, FILE_BEGIN);
    REQUIRE(SetEndOfFile(h));
    CloseHandle(h);
    // Makes sure the trap is set: the listed size must really look like 10 bytes.
    REQUIRE(testutil::ListedSize(src) == 10);

    // doctest runs the test case from the top for each subcase, so both start with a fresh file
    // and no target.
    SUBCASE("real run")
    {
        Recorder rec;
        CHECK(CopyFileThreaded(src.c_str(), dst.c_str(), Record, &rec, 1) == 0);
        REQUIRE(rec.reports.size() == 1);
        CHECK(rec.reports[0].final == 1);
        CHECK(rec.reports[0].sizeMismatch == 1);
        CHECK_FALSE(testutil::Exists(dst));
    }
    SUBCASE("counting run")
    {
        Recorder rec;
        // A counting run returns 1 even here; only sizeMismatch tells the caller that the size
        // cannot be relied on.
        CHECK(CopyFileThreaded(src.c_str(), dst.c_str(), Record, &rec, 0) == 1);
        REQUIRE(rec.reports.size() == 1);
        CHECK(rec.reports[0].sizeMismatch == 1);
        CHECK(!testutil::Exists(dst));
    }
    testutil::RemoveTree(dir);
}

TEST_CASE("a read-only target is replaced and loses its read-only attribute")
{
    std::string dir = testutil::FreshDir("copy_readonly");
    std::string src = dir + "\\new.txt", dst = dir + "\\old.txt";
    testutil::WriteFile(src, "the new version");
    testutil::WriteFile(dst, "the old version, longer than the new one");
    // Windows refuses to open a read-only file for writing, so the copy has to clear the attribute
    // first.
    REQUIRE(SetFileAttributesA(dst.c_str(), FILE_ATTRIBUTE_READONLY));
    Recorder rec;
    CHECK(CopyFileThreaded(src.c_str(), dst.c_str(), Record, &rec, 1) == 1);
    CHECK(testutil::ReadFile(dst) == "the new version");
    DWORD a = GetFileAttributesA(dst.c_str());
    CHECK(a != INVALID_FILE_ATTRIBUTES);
    CHECK((a & FILE_ATTRIBUTE_READONLY) == 0);
}

TEST_CASE("a missing source fails and still gives the final report")
{
    std::string dir = testutil::FreshDir("copy_missing");
    std::string src = dir + "\\nothing.bin", dst = dir + "\\copy.bin";
    Recorder rec;
    CHECK(CopyFileThreaded(src.c_str(), dst.c_str(), Record, &rec, 1) == 0);
    REQUIRE(rec.reports.size() == 1);
    CHECK(rec.reports[0].final == 1);
    CHECK(rec.reports[0].sizeMismatch == 0);
    // A missing source is reported like an empty one, as one cluster plus 400, and not as a size
    // mismatch.
    CHECK(rec.reports[0].bytesDone == ExpectedSpace(0, dst));
}

TEST_CASE("a counting run changes nothing and reports the space on the target's drive")
{
    std::string dir = testutil::FreshDir("copy_count");
    std::string src = dir + "\\source.bin";
    const unsigned size = 100000;
    WriteSized(src, size);
    struct Case { const char* name; std::string target; } cases[] = {
        {"new target on C:", dir + "\\copy.bin"},
        {"existing target on C:", dir + "\\existing.bin"},
        {"target on the small drive T:", "T:\\copy.bin"},
    };
    testutil::WriteFile(dir + "\\existing.bin", "keep me");
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // The state before the run, whether or not the target exists. Counting the folder's
        // entries also catches a stray temporary file beside the target.
        bool existed = testutil::Exists(c.target);
        std::string before = testutil::ReadFile(c.target);
        int entries = testutil::CountEntries(dir);
        Recorder rec;
        CHECK(CopyFileThreaded(src.c_str(), c.target.c_str(), Record, &rec, 0) == 1);
        REQUIRE(rec.reports.size() == 1);
        CHECK(rec.reports[0].final == 1);
        CHECK(rec.reports[0].sizeMismatch == 0);
        // The cluster size comes from the target's drive, so the same 100000 bytes may give
        // another result for T: than for C:.
        CHECK(rec.reports[0].bytesDone == ExpectedSpace(size, c.target));
        CHECK(rec.reports[0].thread == GetCurrentThreadId());
        CHECK(testutil::Exists(c.target) == existed);
        CHECK(testutil::ReadFile(c.target) == before);
        CHECK(testutil::CountEntries(dir) == entries);
    }
    SUBCASE("without a source the space is 0")
    {
        Recorder rec;
        // An empty source name means no file at all and gives 0, unlike a named but missing
        // source, which counts as one cluster.
        CHECK(CopyFileThreaded("", (dir + "\\x.bin").c_str(), Record, &rec, 0) == 1);
        REQUIRE(rec.reports.size() == 1);
        CHECK(rec.reports[0].bytesDone == 0);
        CHECK(rec.reports[0].final == 1);
    }
    SUBCASE("without a callback nothing is asked")
    {
        CHECK(CopyFileThreaded(src.c_str(), (dir + "\\y.bin").c_str(), nullptr, nullptr, 0) == 1);
        CHECK(!testutil::Exists(dir + "\\y.bin"));
    }
}

TEST_CASE("a full disk ends the copy with 0 instead of retrying")
{
    std::string dir = testutil::FreshDir("copy_full");
    std::string src = dir + "\\big.bin";
    const unsigned size = 3 * 1024 * 1024;
    WriteSized(src, size);
    // Without the drive the copy would also return 0, but for the wrong reason.
    REQUIRE(testutil::IsFolder("T:\\"));
    // 1 MiB is exactly 16 chunks, so the empty drive fills at a chunk's end. The filler's 1000
    // bytes take a whole memory page of the tmpfs; with 4096-byte pages, 1044480 bytes remain,
    // which is 15 chunks and 61440 bytes.
    struct Case { const char* name; unsigned filler; } cases[] = {
        {"the disk fills at a chunk boundary", 0},
        {"the last chunk fits only partly", 1000},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        testutil::RemoveTree("T:\\big.bin");
        testutil::RemoveTree("T:\\filler.bin");
        if (c.filler) WriteSized("T:\\filler.bin", c.filler);
        Recorder rec;
        // 3 MiB are 48 chunks, so 58 reports are more than an honest copy needs, while a copy that
        // retries forever soon passes the limit.
        rec.reportLimit = size / kChunk + 10;
        CHECK(CopyFileThreaded(src.c_str(), "T:\\big.bin", Record, &rec, 1) == 0);
        // Needed beside the result: a copy stuck in retries would be cancelled by Record and
        // return 0 as well.
        CHECK(!rec.runaway);
        CHECK(rec.Finals() == 1);
        CHECK(rec.reports.back().final == 1);
        unsigned written = testutil::ListedSize("T:\\big.bin");
        CHECK(written > 0);
        CHECK(written <= 1024u * 1024u);
        // The last progress report is what reached the disk.
        std::vector<Report> progress = rec.Progress();
        REQUIRE(!progress.empty());
        CHECK(progress.back().bytesDone == written);
    }
    // Leftovers would take space from any other test that uses the small drive.
    testutil::RemoveTree("T:\\big.bin");
    testutil::RemoveTree("T:\\filler.bin");
}
