/*
 * Measures the engine's steps one at a time on a scratch copy of a tree, then the copy of a single
 * large file and the opening and closing of a log. PrintBreakdown lists up to 500 files of the
 * copy and derives parallel lists of target paths from them; Time runs one step over a list and
 * prints the mean cost of a call. The order of the steps matters, because later ones use files
 * that earlier ones left behind: the undo steps work on the copies made by the CopyFileA step.
 * Everything is made below the base folder and removed at the end.
 */
#include "bench_breakdown.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "bench_tree.h"
#include "file_copy.h"
#include "install_files.h"
#include "path_access.h"
#include "path_facts.h"
#include "paths.h"
#include "registry.h"
#include "uninstall_engine.h"
#include "runtime/memory.h"

namespace {

// The counter is converted to double before it is scaled. In 64-bit integers the product with
// 1000000 would overflow after about 9.2e12 ticks, which is under eleven days at 10 MHz.
double NowMicroseconds()
{
    static LARGE_INTEGER frequency = {};
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return (double)counter.QuadPart * 1e6 / (double)frequency.QuadPart;
}

// The files of a tree, at most limit of them.
void ListFiles(const std::string& folder, std::vector<std::string>& files, size_t limit)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        // Skips the entries for the folder itself and its parent, without which the recursion
        // would not end; other names that begin with a dot are left out as well.
        if (found.cFileName[0] == '.') continue;
        std::string path = folder + "\\" + found.cFileName;
        // The same vector goes down the recursion, so the limit holds for the whole tree and not
        // for each folder.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ListFiles(path, files, limit);
        else if (files.size() < limit) files.push_back(path);
    } while (files.size() < limit && FindNextFileA(search, &found));
    FindClose(search);
}

// Reads the clock only before and after the whole loop, so its own cost is spread over all the
// calls. Steps are called once per path and in list order, which the callers that keep an index
// beside the list depend on. An empty list prints 0.
template <typename Step>
void Time(const char* what, const std::vector<std::string>& paths, Step step)
{
    double start = NowMicroseconds();
    for (const std::string& path : paths) step(path);
    double each = paths.empty() ? 0 : (NowMicroseconds() - start) / (double)paths.size();
    printf("  %-52s %9.1f us\n", what, each);
    fflush(stdout);
}

// Builds the timestamp, the Delete keyword and the quoted path as one record. EscapeText changes
// its buffer in place, hence the copy of the path into a buffer of the escaped capacity.
std::string DeleteRecordOf(const std::string& path)
{
    char stamp[17];
    MakeTimestamp(stamp);
    char escaped[LOG_ESCAPED_CAPACITY];
    strcpy(escaped, path.c_str());
    EscapeText(escaped);
    return std::string(stamp) + ":Delete::\"" + escaped + "\"";
}

// Does no work, so that the step using it measures only the making, running and ending of a
// thread.
DWORD WINAPI EmptyThread(void*)
{
    return 1;
}

// Gives the copies a progress callback to call, so that its cost is part of the measurement; the
// sum is not read anywhere.
void CountBytes(CopyProgress* progress, void* context)
{
    *static_cast<unsigned*>(context) += progress->bytesDone;
}

// A plain loop of 64 KiB reads and writes on the calling thread: what the copy thread itself does.
bool ChunkLoop(const std::string& from, const std::string& to)
{
    HANDLE source = CreateFileA(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE target = CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    static char buffer[65536];
    bool ok = source != INVALID_HANDLE_VALUE && target != INVALID_HANDLE_VALUE;
    // Starts at 1 only to enter the loop. A successful read of 0 bytes is the end of the file:
    // nothing is written and the loop stops. A file of 150000 bytes takes reads of 65536, 65536,
    // 18928 and 0.
    for (DWORD read = 1; ok && read;) {
        DWORD written = 0;
        ok = ReadFile(source, buffer, sizeof buffer, &read, nullptr) &&
             (!read || (WriteFile(target, buffer, read, &written, nullptr) && written == read));
    }
    if (source != INVALID_HANDLE_VALUE) CloseHandle(source);
    if (target != INVALID_HANDLE_VALUE) CloseHandle(target);
    return ok;
}

// The copy of one large file, each way three times (the median printed).
void PrintLargeFileBreakdown(const std::string& base)
{
    std::string folder = base + "\\breakdown_large";
    const TreeShape shape = {"large", 0, 1, 32u << 20, 32u << 20};
    MakeTree(folder, shape);
    std::string source = folder + "\\file0000.dat", target = folder + "\\copy.dat";
    // CopyFoundFile takes the size from its caller, so it is looked up once here, outside the
    // timed part.
    unsigned size = GetFileSizeBySearch(source.c_str());
    printf("\nthe copy of one file of 32 MiB, and a session (median of 3, in ms):\n");
    struct Way {
        const char* name;
        int kind;
    } ways[] = {{"CopyFileA", 0}, {"64 KiB reads and writes on the calling thread", 1},
                {"CopyFileThreaded", 2}, {"CopyFoundFile on a kept copy thread", 3}};
    PathFacts facts;
    StartPathFacts(&facts);
    // Passed by address to each CopyFoundFile run, so that one copy thread can serve all three;
    // EndCopyThread ends it after the last way.
    CopyThread* thread = nullptr;
    unsigned counted = 0;
    for (const Way& way : ways) {
        std::vector<double> times;
        for (int run = 0; run < 3; ++run) {
            // Done before the clock starts, so each run creates its target anew and none is
            // charged for the removal of the previous one.
            DeleteFileA(target.c_str());
            double start = NowMicroseconds();
            if (way.kind == 0) CopyFileA(source.c_str(), target.c_str(), FALSE);
            else if (way.kind == 1) ChunkLoop(source, target);
            else if (way.kind == 2) CopyFileThreaded(source.c_str(), target.c_str(), CountBytes, &counted, 1);
            else CopyFoundFile(&thread, source.c_str(), size, target.c_str(), 1, CountBytes, &counted, 1);
            times.push_back((NowMicroseconds() - start) / 1000);
        }
        std::sort(times.begin(), times.end());
        // The middle of three sorted times; the index has to follow if the number of runs changes.
        printf("  %-52s %9.1f ms\n", way.name, times[1]);
        fflush(stdout);
    }
    EndCopyThread(thread);
    EndPathFacts(&facts);

    // What an installation does besides its copies: the session with a new log (its folders
    // recorded, with references for those that were there) and its closing.
    std::vector<double> opened, closed;
    for (int run = 0; run < 3; ++run) {
        // The dest folder is not made beforehand, so opening the log has its folders to create as
        // well.
        std::string log = folder + "\\dest\\uninstall\\bench.log";
        double start = NowMicroseconds();
        InstallSession* session = OpenInstallLog(log.c_str(), nullptr);
        double middle = NowMicroseconds();
        CloseInstallLog(session);
        closed.push_back((NowMicroseconds() - middle) / 1000);
        opened.push_back((middle - start) / 1000);
        // The first call collects the log into list and the second undoes what was collected. This
        // clears away the session outside the timed part, so that the next run opens a new log
        // again.
        char* list = nullptr;
        UninstallFromLog(log.c_str(), &list, nullptr, nullptr);
        if (list) UninstallFromLog(list, nullptr, nullptr, nullptr);
        FreeBlock(list);
    }
    std::sort(opened.begin(), opened.end());
    std::sort(closed.begin(), closed.end());
    printf("  %-52s %9.1f ms\n", "OpenInstallLog of a new log", opened[1]);
    printf("  %-52s %9.1f ms\n", "CloseInstallLog", closed[1]);
    PlainRemove(folder);
}

}  // namespace

// Works on a copy, so the source tree keeps its files unchanged. Steps that need a counterpart for
// each file index the parallel lists with n, which has to be set back to 0 before each such pass.
void PrintBreakdown(const std::string& base, const std::string& source)
{
    std::string copy = base + "\\breakdown";
    // Clears what an interrupted earlier run may have left.
    PlainRemove(copy);
    PlainCopy(source, copy);
    std::vector<std::string> files;
    ListFiles(copy, files, 500);
    std::vector<std::string> missing, targets, plainTargets;
    for (const std::string& f : files) {
        // For file0000.dat this is file0000.dat.none\below, whose parent folder does not exist.
        missing.push_back(f + ".none\\below");
        targets.push_back(f + ".new");
        plainTargets.push_back(f + ".plain");
    }
    printf("\nwhere the time goes (per call, over %u files of the small tree):\n", (unsigned)files.size());

    Time("GetFileAttributesA", files, [](const std::string& p) { GetFileAttributesA(p.c_str()); });
    std::vector<std::string> lowered;
    for (const std::string& f : files) {
        std::string l = f;
        LowerCaseText(&l[0]);
        lowered.push_back(l);
    }
    Time("GetFileAttributesA of the path in lower case (as recorded)", lowered,
         [](const std::string& p) { GetFileAttributesA(p.c_str()); });
    Time("CreateFileA + GetFileSize + CloseHandle (a counting run's open)", files, [](const std::string& p) {
        HANDLE h = CreateFileA(p.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            GetFileSize(h, nullptr);
            CloseHandle(h);
        }
    });
    Time("GetFileAttributesA of a path below a missing folder", missing,
         [](const std::string& p) { GetFileAttributesA(p.c_str()); });
    Time("CreateFileA + CloseHandle of the file (reading)", files, [](const std::string& p) {
        HANDLE h = CreateFileA(p.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    });
    Time("FindFirstFileA of the file", files, [](const std::string& p) {
        WIN32_FIND_DATAA found;
        HANDLE h = FindFirstFileA(p.c_str(), &found);
        if (h != INVALID_HANDLE_VALUE) FindClose(h);
    });
    Time("GetPathDriveType", files, [](const std::string& p) { GetPathDriveType(p.c_str()); });
    Time("GetClusterSize", files, [](const std::string& p) { GetClusterSize(p.c_str()); });
    // GetLongPath works on the caller's buffer, so each call gets a fresh copy of the path, and
    // the figure includes that strcpy. The path and its terminator must fit in MAX_PATH.
    Time("GetLongPath", files, [](const std::string& p) {
        char path[MAX_PATH];
        strcpy(path, p.c_str());
        GetLongPath(path, nullptr);
    });
    Time("GetLongPathForComparison", files, [](const std::string& p) {
        char path[MAX_PATH];
        strcpy(path, p.c_str());
        GetLongPathForComparison(path, nullptr);
    });
    {
        // The timed functions take no facts argument; what StartPathFacts sets up is in force for
        // them until EndPathFacts. The same calls are timed outside this block too, and the
        // difference is what remembering saves.
        PathFacts facts;
        StartPathFacts(&facts);
        Time("GetLongPath, folders remembered", files, [](const std::string& p) {
            char path[MAX_PATH];
            strcpy(path, p.c_str());
            GetLongPath(path, nullptr);
        });
        Time("GetPathDriveType, drive remembered", files, [](const std::string& p) { GetPathDriveType(p.c_str()); });
        Time("TestPathAccess of an existing file, drive remembered", files,
             [](const std::string& p) { TestPathAccess(p.c_str(), 0); });
        Time("TestPathAccess below a missing folder, drive remembered", missing,
             [](const std::string& p) { TestPathAccess(p.c_str(), 0); });
        EndPathFacts(&facts);
    }
    Time("TestFileWritable", files, [](const std::string& p) { TestFileWritable(p.c_str()); });
    Time("TestPathAccess of an existing file", files, [](const std::string& p) { TestPathAccess(p.c_str(), 0); });
    Time("TestPathAccess of a path below a missing folder", missing, [](const std::string& p) { TestPathAccess(p.c_str(), 0); });
    Time("MakeTimestamp", files, [](const std::string&) {
        char stamp[17];
        MakeTimestamp(stamp);
    });
    // The figure includes building the record and copying it. NormaliseRecord is given the address
    // of the pointer, so the text is freed through that pointer afterwards.
    Time("NormaliseRecord of a delete record", files, [](const std::string& p) {
        std::string record = DeleteRecordOf(p);
        char* text = (char*)malloc(record.size() + 1);
        memcpy(text, record.c_str(), record.size() + 1);
        NormaliseRecord(&text);
        free(text);
    });
    std::string log = copy + "\\breakdown.log";
    {
        // The file begins with the signature of the same log type that AppendRecordToFile is given
        // below. The handle shares nothing, so it must be closed before the file can be opened
        // again.
        HANDLE h = CreateFileA(log.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(h, LogSignatureOfType(LOG_TYPE_SCRAMBLED), LOG_SIGNATURE_LENGTH, &written, nullptr);
        CloseHandle(h);
    }
    // Includes the cost of DeleteRecordOf for each record.
    Time("AppendRecordToFile", files, [&](const std::string& p) {
        AppendRecordToFile(log.c_str(), LOG_TYPE_SCRAMBLED, DeleteRecordOf(p).c_str());
    });
    Time("RegReadKeyValue of SharedDLLs (no value)", files, [](const std::string& p) {
        FreeIfNotNull(RegReadKeyValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, p.c_str(), nullptr, nullptr));
    });
    Time("CreateThread + wait of an empty thread", files, [](const std::string&) {
        DWORD id;
        HANDLE thread = CreateThread(nullptr, 0, EmptyThread, nullptr, 0, &id);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    });
    // A manual-reset event stays signalled after a wait, hence the ResetEvent in the step. Set and
    // wait happen on one thread, so the wait returns at once and no thread switch is measured.
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Time("SetEvent + wait + ResetEvent (per 64 KiB chunk)", files, [&](const std::string&) {
        SetEvent(event);
        WaitForSingleObject(event, INFINITE);
        ResetEvent(event);
    });
    CloseHandle(event);
    unsigned counted = 0;
    // The last argument is 0 for a counting run and 1 for a real copy.
    Time("CopyFileThreaded, counting run", files, [&](const std::string& p) {
        CopyFileThreaded(p.c_str(), (p + ".x").c_str(), CountBytes, &counted, 0);
    });
    for (size_t i = 0; i < files.size(); ++i) {
        CopyFileThreaded(files[i].c_str(), targets[i].c_str(), nullptr, nullptr, 1);
        break;   // warms the code path once
    }
    DeleteFileA(targets[0].c_str());
    size_t n = 0;
    Time("CopyFileThreaded, real copy", files, [&](const std::string& p) {
        CopyFileThreaded(p.c_str(), targets[n++].c_str(), nullptr, nullptr, 1);
    });
    // Removes the real copies untimed, so that the CopyFoundFile passes below start without
    // targets.
    for (const std::string& t : targets) DeleteFileA(t.c_str());
    {
        PathFacts facts;
        StartPathFacts(&facts);
        CopyThread* thread = nullptr;
        std::vector<unsigned> sizes;
        // Looked up ahead, so the CopyFoundFile and CheckSourceSizes figures do not include the
        // search for the size.
        for (const std::string& p : files) sizes.push_back(GetFileSizeBySearch(p.c_str()));
        n = 0;
        Time("CopyFoundFile, counting run", files, [&](const std::string& p) {
            CopyFoundFile(nullptr, p.c_str(), sizes[n], targets[n].c_str(), 0, CountBytes, &counted, 0);
            ++n;
        });
        // The counting run's opens, 32 at a time, alone and shared with a copy thread.
        for (int shared = 0; shared < 2; ++shared) {
            CopyThread* helper = nullptr;
            std::vector<const char*> batch;
            std::vector<unsigned> batchSizes;
            // One slot for each file of a full batch; it must grow with the batch limit of 32.
            std::vector<int> changed(32);
            double start = NowMicroseconds();
            for (size_t i = 0; i < files.size(); ++i) {
                batch.push_back(files[i].c_str());
                batchSizes.push_back(sizes[i]);
                // The second condition sends the last, partial batch: 500 files make 15 batches of
                // 32 and one of 20.
                if (batch.size() == 32 || i + 1 == files.size()) {
                    CheckSourceSizes(shared ? &helper : nullptr, batch.data(), batchSizes.data(), changed.data(),
                                     (unsigned)batch.size());
                    batch.clear();
                    batchSizes.clear();
                }
            }
            // Divided by files and not by batches, to compare with the other lines; the clock is
            // read before the helper thread is ended.
            double each = (NowMicroseconds() - start) / (double)files.size();
            EndCopyThread(helper);
            printf("  %-52s %9.1f us\n", shared ? "CheckSourceSizes, shared with a copy thread" : "CheckSourceSizes, alone",
                   each);
        }
        n = 0;
        Time("CopyFoundFile, real copy on a kept thread", files, [&](const std::string& p) {
            CopyFoundFile(&thread, p.c_str(), sizes[n], targets[n].c_str(), 1, nullptr, nullptr, 1);
            ++n;
        });
        EndCopyThread(thread);
        EndPathFacts(&facts);
    }
    n = 0;
    // These copies stay on disk for the log and undo steps; the DeleteFileA step removes only the
    // other set of targets.
    Time("CopyFileA", files, [&](const std::string& p) { CopyFileA(p.c_str(), plainTargets[n++].c_str(), FALSE); });
    Time("DeleteFileA", targets, [](const std::string& p) { DeleteFileA(p.c_str()); });

    InstallSession* memory = OpenInstallLog(nullptr, nullptr);
    Time("LogInstalledItem, session without a file", files, [&](const std::string& p) {
        LogInstalledItem(memory, p.c_str(), 0, 0);
    });
    CloseInstallLog(memory);
    std::string sessionLog = copy + "\\session\\session.log";
    // This session writes to a log file, while the one above was opened without a path, so the two
    // figures show what the file costs.
    InstallSession* session = OpenInstallLog(sessionLog.c_str(), nullptr);
    Time("LogInstalledItem, session with a log file", plainTargets, [&](const std::string& p) {
        LogInstalledItem(session, p.c_str(), 0, 0);
    });
    CloseInstallLog(session);

    // Prepared before the clock starts, so the undo figures hold no cost of building or
    // normalising records.
    std::vector<std::string> records;
    for (const std::string& p : plainTargets) {
        std::string record = DeleteRecordOf(p);
        char* text = (char*)malloc(record.size() + 1);
        memcpy(text, record.c_str(), record.size() + 1);
        NormaliseRecord(&text);
        records.push_back(text);
        free(text);
    }
    // Handed by address from record to record, so the counts last for the whole pass; this
    // function frees them afterwards.
    SharedCount* table = nullptr;
    n = 0;
    Time("UndoRecord of a delete record (undo pass)", plainTargets, [&](const std::string&) {
        UndoRecord(records[n++].c_str(), nullptr, nullptr, 1, &table);
    });
    FreeSharedCounts(table);
    // The same for records of a pass, which keeps the SharedDLLs key open and its facts.
    for (size_t i = 0; i < plainTargets.size(); ++i) CopyFileA(files[i].c_str(), plainTargets[i].c_str(), FALSE);
    {
        PathFacts facts;
        StartPathFacts(&facts);
        // Starts null and is passed by address, so one open key can serve every record of the
        // pass; it is closed here if it was set.
        HKEY sharedDlls = nullptr;
        // The first pass's table has been freed, so the second must start from null.
        table = nullptr;
        n = 0;
        Time("UndoParsedRecord of a delete record (in an undo pass)", plainTargets, [&](const std::string&) {
            UndoParsedRecord(records[n++].c_str(), nullptr, nullptr, 1, &table, &sharedDlls);
        });
        FreeSharedCounts(table);
        if (sharedDlls) RegCloseKey(sharedDlls);
        EndPathFacts(&facts);
    }
    // Also takes away the logs and whatever else the steps left in the copy, before the large file
    // is made.
    PlainRemove(copy);
    PrintLargeFileBreakdown(base);
}
