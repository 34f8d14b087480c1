// Sources read ahead on the copy thread and written from memory: the same targets, times,
// reports and failures as the copy that reads them itself, in order however far ahead the
// reading runs, and a copy thread that is free again once the read-ahead ends.
#include <doctest/doctest.h>
#include <windows.h>
#include <psapi.h>
#include <string>
#include <vector>

#include "read_ahead.h"
#include "test_util.h"

namespace {

struct Seen {
    unsigned bytesDone;
    int final;
    int sizeMismatch;
    int copyFailure;
    bool operator==(const Seen& o) const
    {
        return bytesDone == o.bytesDone && final == o.final && sizeMismatch == o.sizeMismatch &&
               copyFailure == o.copyFailure;
    }
};

void Note(CopyProgress* p, void* context)
{
    static_cast<std::vector<Seen>*>(context)->push_back({p->bytesDone, p->final, p->sizeMismatch, p->copyFailure});
}

// A distinct last-write time for file n.
FILETIME TimeOf(unsigned n)
{
    SYSTEMTIME st = {};
    st.wYear = 1998;
    st.wMonth = 1 + n % 12;
    st.wDay = 1 + n % 28;
    st.wHour = n % 24;
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

void WriteTimed(const std::string& path, const std::string& bytes, unsigned n)
{
    testutil::WriteFile(path, bytes);
    FILETIME ft = TimeOf(n);
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    REQUIRE(h != INVALID_HANDLE_VALUE);
    SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
}

FILETIME LastWrite(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA d = {};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &d);
    return d.ftLastWriteTime;
}

bool SameTime(const FILETIME& a, const FILETIME& b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Sources of the sizes given, each with its own bytes and time, and the lists a read-ahead takes.
struct Sources {
    std::string dir;
    std::vector<std::string> paths, contents;
    std::vector<const char*> names;
    std::vector<unsigned> sizes;
    Sources(const std::string& name, const std::vector<unsigned>& lengths)
    {
        dir = testutil::FreshDir(name);
        for (unsigned n = 0; n < lengths.size(); ++n) {
            paths.push_back(dir + "\\source" + std::to_string(n) + ".bin");
            contents.push_back(testutil::Pattern(lengths[n], n + 1));
            WriteTimed(paths[n], contents[n], n);
            sizes.push_back(lengths[n]);
        }
        for (const std::string& p : paths) names.push_back(p.c_str());
    }
    std::string Target(unsigned n) const { return dir + "\\target" + std::to_string(n) + ".bin"; }
};

// Whether the page at address is in the process's working set.
bool Resident(const char* address)
{
    PSAPI_WORKING_SET_EX_INFORMATION info = {};
    info.VirtualAddress = const_cast<char*>(address);
    REQUIRE(QueryWorkingSetEx(GetCurrentProcess(), &info, sizeof info));
    return info.VirtualAttributes.Valid != 0;
}

}  // namespace

TEST_CASE("sources read ahead are written whole with their times and the copy's own reports, in order")
{
    // More sources than the read-ahead has slots, of no bytes up to one whole chunk.
    std::vector<unsigned> lengths;
    for (unsigned n = 0; n < 29; ++n) lengths.push_back(n == 0 ? 0u : n == 1 ? (unsigned)COPY_CHUNK_SIZE : 1 + n * 2111);
    const struct {
        const char* name;
        DWORD pauseMs;   // the caller's time for each target: the reading waits for free slots
    } cases[] = {{"the caller as fast as it can be", 0}, {"a caller slower than the reading", 15}};
    for (const auto& c : cases) {
        CAPTURE(c.name);
        Sources s("read_ahead_order", lengths);
        CopyThread* thread = nullptr;
        ReadAhead* ahead = StartReadAhead(&thread, s.names.data(), s.sizes.data(), (unsigned)s.names.size());
        REQUIRE(ahead != nullptr);
        for (unsigned n = 0; n < s.names.size(); ++n) {
            CAPTURE(n);
            if (c.pauseMs) Sleep(c.pauseMs);
            std::vector<Seen> seen;
            const ReadSource* read = TakeReadSource(ahead, n);
            int result = CopyReadSource(read, s.names[n], s.sizes[n], s.Target(n).c_str(), 1, Note, &seen);
            ReleaseReadSource(ahead);
            CHECK(result == 1);
            CHECK(testutil::ReadFile(s.Target(n)) == s.contents[n]);
            CHECK(SameTime(LastWrite(s.Target(n)), TimeOf(n)));
            // The reports of the copy that reads the source itself.
            std::string again = s.dir + "\\again.bin";
            std::vector<Seen> copied;
            CHECK(CopyFoundFile(nullptr, s.names[n], s.sizes[n], again.c_str(), 0, Note, &copied, 1) == 1);
            CHECK(seen == copied);
        }
        EndReadAhead(ahead);
        EndCopyThread(thread);
    }
}

TEST_CASE("a source gone or changed since its listing fails as its copy would, and no target is made")
{
    const struct {
        const char* name;
        bool remove;      // the source is gone
        int sizeDelta;    // the listing's size differs by this much
    } cases[] = {{"a source that is gone", true, 0}, {"a source that grew", false, 7}, {"a source cut short", false, -7}};
    for (const auto& c : cases) {
        CAPTURE(c.name);
        Sources s("read_ahead_failure", {3000, 4000, 5000});
        if (c.remove) DeleteFileA(s.paths[1].c_str());
        s.sizes[1] = (unsigned)((int)s.sizes[1] + c.sizeDelta);
        std::vector<Seen> copied;
        int expected = CopyFoundFile(nullptr, s.names[1], s.sizes[1], s.Target(1).c_str(), 1, Note, &copied, 1);
        CHECK(expected == 0);
        DeleteFileA(s.Target(1).c_str());

        CopyThread* thread = nullptr;
        ReadAhead* ahead = StartReadAhead(&thread, s.names.data(), s.sizes.data(), 3);
        REQUIRE(ahead != nullptr);
        for (unsigned n = 0; n < 3; ++n) {
            CAPTURE(n);
            std::vector<Seen> seen;
            int result = CopyReadSource(TakeReadSource(ahead, n), s.names[n], s.sizes[n], s.Target(n).c_str(), 1,
                                        Note, &seen);
            ReleaseReadSource(ahead);
            CHECK(result == (n == 1 ? 0 : 1));
            CHECK(testutil::Exists(s.Target(n)) == (n != 1));
            if (n == 1) {
                CHECK(seen == copied);
                CHECK(seen.back().copyFailure == COPY_READ_FAILED);
                CHECK(seen.back().sizeMismatch == (c.remove ? 0 : 1));
            }
        }
        EndReadAhead(ahead);
        EndCopyThread(thread);
    }
}

TEST_CASE("a read-ahead ended before its last source leaves the copy thread free for the next copy")
{
    std::vector<unsigned> lengths(20, 6000);
    Sources s("read_ahead_end", lengths);
    const unsigned takenCounts[] = {0, 1, 12};
    for (unsigned taken : takenCounts) {
        CAPTURE(taken);
        CopyThread* thread = nullptr;
        ReadAhead* ahead = StartReadAhead(&thread, s.names.data(), s.sizes.data(), (unsigned)s.names.size());
        REQUIRE(ahead != nullptr);
        REQUIRE(thread != nullptr);
        for (unsigned n = 0; n < taken; ++n) {
            CopyReadSource(TakeReadSource(ahead, n), s.names[n], s.sizes[n], s.Target(n).c_str(), 1, nullptr, nullptr);
            ReleaseReadSource(ahead);
        }
        EndReadAhead(ahead);
        // The thread is free: a copy of more than one chunk runs on it, and so does another read-ahead.
        std::string big = s.dir + "\\big.bin", bigCopy = s.dir + "\\big copy.bin";
        testutil::WriteFile(big, testutil::Pattern(3 * COPY_CHUNK_SIZE + 5, 9));
        CHECK(CopyFoundFile(&thread, big.c_str(), 3 * COPY_CHUNK_SIZE + 5, bigCopy.c_str(), 0, nullptr, nullptr, 1) == 1);
        CHECK(testutil::ReadFile(bigCopy) == testutil::ReadFile(big));
        ReadAhead* second = StartReadAhead(&thread, s.names.data(), s.sizes.data(), 2);
        CHECK(second != nullptr);
        EndReadAhead(second);
        EndCopyThread(thread);
    }
}

TEST_CASE("a source read whole takes into memory only the pages of its own bytes, not its whole slot")
{
    // A slot is one chunk; a read-ahead of files of a few KiB must not make every slot resident.
    const unsigned lengths[] = {1, 4096, 4097, 12000, COPY_CHUNK_SIZE - 1};
    Sources s("read_ahead_pages", std::vector<unsigned>(lengths, lengths + sizeof lengths / sizeof *lengths));
    for (unsigned n = 0; n < s.names.size(); ++n) {
        CAPTURE(s.sizes[n]);
        char* slot = (char*)VirtualAlloc(nullptr, COPY_CHUNK_SIZE, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        REQUIRE(slot != nullptr);
        ReadSource read = {};
        read.bytes = slot;
        ReadWholeSource(s.names[n], s.sizes[n], &read);
        REQUIRE(read.failure == 0);
        CHECK(std::string(slot, read.length) == s.contents[n]);
        for (unsigned page = 0; page < COPY_CHUNK_SIZE / 4096; ++page) {
            CAPTURE(page);
            CHECK(Resident(slot + page * 4096) == (page * 4096 < s.sizes[n]));
        }
        VirtualFree(slot, 0, MEM_RELEASE);
    }
}
