/*
 * Measures how far the engine's installation, and then its removal, push a process's peak working
 * set above where it stood at the start. PrintMemory makes a source tree, starts the program again
 * with --memory-child and waits, then deletes the tree before the next size. RunMemoryChild does
 * the work in that second process and compares readings from Counters, so its order of steps
 * decides what each figure covers.
 */
#include "bench_memory.h"

#include <windows.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>

#include "bench_tree.h"
#include "install_files.h"
#include "uninstall_engine.h"
#include "runtime/memory.h"

namespace {

PROCESS_MEMORY_COUNTERS Counters()
{
    // Zeroed first, so that a failed query reads as sizes of 0.
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters;
}

// Gives the low 32 bits of the size, enough for a log under 4 GiB; a file that can't be queried
// counts as 0.
unsigned FileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;
}

}  // namespace

void PrintMemory(const char* program)
{
    // The tree is made here, not in the child: making 20,000 files raises a process's peak
    // working set by more than installing 2,000 of them does, and that peak would hide the
    // installation's own.
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string source = std::string(temp) + "gibench_memory_source";
    const unsigned sizes[] = {2000, 20000};
    for (unsigned files : sizes) {
        // About 50 files to a folder at both sizes: 2,000 files give 40 folders, 20,000 give 400.
        const TreeShape shape = {"memory", files / 50, files, 1024, 8192};
        TreeTotals made = MakeTree(source, shape);
        char commandLine[2 * MAX_PATH + 64];
        snprintf(commandLine, sizeof commandLine, "\"%s\" --memory-child %u %u \"%s\"", program, files, made.files,
                 source.c_str());
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        // The child writes to the same output, so text still buffered here would appear after the
        // child's line.
        fflush(stdout);
        if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
            printf("memory %u files: the child could not be started\n", files);
        } else {
            // The child reads the tree until it ends, so the tree must not be removed earlier.
            WaitForSingleObject(process.hProcess, INFINITE);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
        PlainRemove(source);
    }
}

int RunMemoryChild(const std::string& base, unsigned files, unsigned made, const std::string& source)
{
    std::string dest = base + "\\dest_memory";
    std::string log = dest + "\\uninstall\\bench.log";
    // A destination left by an earlier run would mix with this installation and its log.
    PlainRemove(dest);

    size_t before = Counters().WorkingSetSize;
    int status = 0;
    InstallSession* session = OpenInstallLog(log.c_str(), &status);
    if (!session) {
        printf("memory %u files: the install log could not be opened\n", files);
        return 1;
    }
    SetInstallOption(session, INSTALL_OPT_SOURCE, source.c_str());
    SetInstallOption(session, INSTALL_OPT_DEST, dest.c_str());
    SetInstallOption(session, INSTALL_OPT_REAL, (const void*)1);
    int result = InstallFiles(session, source.c_str(), "", INSTALL_SUBFOLDERS);
    CloseInstallLog(session);
    // The peak never falls during a process's life, so the installation's share must be read
    // before the removal starts; the later reading covers both.
    size_t peak = Counters().PeakWorkingSetSize;
    unsigned logBytes = FileSize(log);

    char* list = nullptr;
    UninstallFromLog(log.c_str(), &list, nullptr, nullptr);
    // The first call may hand back a list, which a second removal then works through; the list is
    // released here afterwards.
    if (list) UninstallFromLog(list, nullptr, nullptr, nullptr);
    FreeBlock(list);
    size_t peakAfterRemoval = Counters().PeakWorkingSetSize;
    bool removed = !PathExists(dest);

    // The sizes are unsigned, so a peak not above the start must give 0 instead of a wrapped
    // difference.
    double grown = peak > before ? (double)(peak - before) : 0;
    double grownRemoval = peakAfterRemoval > before ? (double)(peakAfterRemoval - before) : 0;
    printf("memory %5u files (%u made): log %8u bytes; peak working set above the start: install %7.0f KiB "
           "(%.2f x the log), install and removal %7.0f KiB\n",
           files, made, logBytes, grown / 1024, logBytes ? grown / logBytes : 0, grownRemoval / 1024);
    bool ok = result == INSTALL_OK && removed && made == files;
    if (!ok) printf("memory %u files: the installation or its removal did not do its work\n", files);
    return ok ? 0 : 1;
}
