// gibench: times the install engine and the uninstall engine against the same work done with
// plain system calls, on a tree of many small files and on a tree of a few large ones, and the
// engine's counting run against a plain directory walk. Prints the median of several runs of
// each phase and the ratio engine/plain next to its target; it never fails on a timing.
//   gibench [runs] [--breakdown] [--no-memory] [--no-engine]
//           [--media SMALL LARGE --peer FOLDER [--landed SMALL LARGE]]
//   (default 5 runs; the large tree three times as many, at least 9: a run of it takes a tenth
//   of a second, so one busy moment of the machine would otherwise move its median)
// With --media (two medium folders made by the medium tool, each ending in a backslash) and
// --peer (the folder of the peer's installers), the whole programs are timed too, in as many
// rounds as runs: what a player waits for, against the peer and the plain floors (bench_whole.h);
// --landed races the media of an earlier build in the same rounds. --no-engine leaves out the
// engine's phases.
// Each tree is also installed with setup's own progress callback, which sends a bar window of
// another thread a synchronous message for every report of a new whole percentage (what a
// player sees, reported against the plain copy without a target of its own); and the walk is
// also timed with an open of every source, the least a counting run must do (its floor). The
// removal runs as the remover runs it: the collection with its detection pass, then the undo
// pass, both with a callback like the remover's. --breakdown also times the
// engine's per-file steps one by one; the memory lines (peak working set of an installation of
// 2,000 and of 20,000 files, each in a child process) are left out with --no-memory.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_bar.h"
#include "bench_breakdown.h"
#include "bench_clock.h"
#include "bench_memory.h"
#include "bench_tree.h"
#include "bench_whole.h"
#include "install_files.h"
#include "uninstall_engine.h"
#include "runtime/memory.h"

namespace {

struct Failure {
    int count = 0;
    void Note(bool ok, const char* what)
    {
        if (ok) return;
        ++count;
        fprintf(stderr, "gibench: %s\n", what);
    }
};
Failure g_failures;

// The engine's installation of a tree: a session with a log in the destination, the tree
// copied with its subfolders, the session closed.
// With a bar, every progress report goes through setup's own callback to the bar, as to the copy page.
double EngineInstall(const std::string& source, const std::string& dest, const std::string& log,
                     BarProgress* bar = nullptr)
{
    double start = NowMs();
    int status = 0;
    InstallSession* session = OpenInstallLog(log.c_str(), &status);
    if (!session) {
        g_failures.Note(false, "the install log could not be opened");
        return NowMs() - start;
    }
    SetInstallOption(session, INSTALL_OPT_SOURCE, source.c_str());
    SetInstallOption(session, INSTALL_OPT_DEST, dest.c_str());
    SetInstallOption(session, INSTALL_OPT_REAL, (const void*)1);
    if (bar) {
        BeginBarInstall(bar);
        SetInstallOption(session, INSTALL_OPT_CALLBACK, (const void*)BarProgressCallback);
        SetInstallOption(session, INSTALL_OPT_USERDATA, bar);
    }
    int result = InstallFiles(session, source.c_str(), "", INSTALL_SUBFOLDERS);
    CloseInstallLog(session);
    if (bar) EndBarInstall(bar);
    double elapsed = NowMs() - start;
    g_failures.Note(result == INSTALL_OK, "the engine's installation did not succeed");
    return elapsed;
}

// What the remover's callback does with the reports: the detection pass notes the files in
// use, the undo pass leaves in place (and notes) what is in use or cannot be removed.
struct RemoverReports {
    unsigned inUse = 0;
    unsigned leftInPlace = 0;
};

void RemoverLikeCallback(UndoInfo* info, int undo, void* context)
{
    RemoverReports* reports = static_cast<RemoverReports*>(context);
    if (!info) return;
    if (!undo) {
        if (info->status == UNDO_IN_USE) ++reports->inUse;
        return;
    }
    if (info->status == UNDO_CANNOT_REMOVE || info->status == UNDO_IN_USE) {
        ++reports->leftInPlace;
        info->skip = 1;
    }
}

// The engine's removal as the remover runs it: collection of the log with the detection pass,
// then the undo pass over the collected list, both with a callback like the remover's.
double EngineUninstall(const std::string& log)
{
    double start = NowMs();
    char* list = nullptr;
    RemoverReports reports;
    UninstallFromLog(log.c_str(), &list, RemoverLikeCallback, &reports);
    if (list) UninstallFromLog(list, nullptr, RemoverLikeCallback, &reports);
    FreeBlock(list);
    double elapsed = NowMs() - start;
    g_failures.Note(list != nullptr, "no log was collected for the removal");
    g_failures.Note(reports.inUse == 0 && reports.leftInPlace == 0, "the removal found files in use");
    return elapsed;
}

// The bytes the counting run's step-complete report announces, as setup's callback adds them.
void AddStepBytes(InstallProgress* progress, void* userData)
{
    if (progress->stepComplete) *static_cast<unsigned long long*>(userData) += progress->stepBytes;
}

double EngineCount(const std::string& source, const std::string& dest, unsigned long long* bytes)
{
    double start = NowMs();
    InstallSession* session = OpenInstallLog(nullptr, nullptr);
    SetInstallOption(session, INSTALL_OPT_SOURCE, source.c_str());
    SetInstallOption(session, INSTALL_OPT_DEST, dest.c_str());
    SetInstallOption(session, INSTALL_OPT_REAL, (const void*)0);
    SetInstallOption(session, INSTALL_OPT_CALLBACK, (const void*)AddStepBytes);
    SetInstallOption(session, INSTALL_OPT_USERDATA, bytes);
    *bytes = 0;
    InstallFiles(session, source.c_str(), "", INSTALL_SUBFOLDERS);
    CloseInstallLog(session);
    return NowMs() - start;
}

struct Phase {
    std::string name;
    double target = 0;
    std::string note;
    std::vector<double> engine, plain;
};

// A phase without a target (0) is reported for what it shows.
void PrintPhase(const Phase& p)
{
    double e = Median(p.engine), b = Median(p.plain);
    double ratio = b > 0 ? e / b : 0;
    if (p.target > 0)
        printf("%-22s %10.1f %10.1f %7.2f   <= %.1f  %s\n", p.name.c_str(), e, b, ratio, p.target,
               ratio <= p.target ? "met" : "MISSED");
    else
        printf("%-22s %10.1f %10.1f %7.2f   %s\n", p.name.c_str(), e, b, ratio, p.note.c_str());
}

void PrintRuns(const Phase& p)
{
    printf("%-22s engine", p.name.c_str());
    for (double t : p.engine) printf(" %.1f", t);
    printf(" | plain");
    for (double t : p.plain) printf(" %.1f", t);
    printf("\n");
}

// Installs and removes the tree with the engine, with the engine reporting to a bar window,
// and plainly, rotating which goes first.
void RunTree(const std::string& base, const TreeShape& shape, int runs, double installTarget,
             double uninstallTarget, Phase* install, Phase* installBar, Phase* uninstall, Phase* count,
             Phase* countFloor)
{
    std::string source = base + "\\src_" + shape.name;
    std::string dest = base + "\\dest_" + shape.name;
    std::string log = dest + "\\uninstall\\bench.log";
    TreeTotals made = MakeTree(source, shape);
    printf("%s tree: %u files in %u folders, %.1f MiB\n", shape.name, made.files, made.folders,
           (double)made.bytes / (1 << 20));
    fflush(stdout);
    install->name = std::string("install ") + shape.name;
    install->target = installTarget;
    installBar->name = std::string("install ") + shape.name + " (bar)";
    installBar->note = "(what a player sees: setup's callback and bar)";
    uninstall->name = std::string("uninstall ") + shape.name;
    uninstall->target = uninstallTarget;
    if (count) {
        count->name = std::string("counting run ") + shape.name;
        count->target = 40;
        countFloor->name = std::string("counting floor ") + shape.name;
        countFloor->note = "(the walk and one open of every source)";
    }
    PlainRemove(dest);
    unsigned long long total = 0;
    EngineCount(source, dest, &total);
    BarWindow* window = OpenBarWindow();
    g_failures.Note(window != nullptr, "the bar window could not be opened");

    for (int run = 0; run < runs; ++run) {
        for (int turn = 0; turn < 3; ++turn) {
            int variant = (run + turn) % 3;   // 0 engine, 1 engine with the bar, 2 plain
            if (variant == 1 && !window) continue;
            if (variant < 2) {
                BarProgress bar = {window, (unsigned)total, 0, 0};
                Phase* phase = variant == 0 ? install : installBar;
                phase->engine.push_back(EngineInstall(source, dest, log, variant == 1 ? &bar : nullptr));
                TreeTotals copied = WalkTree(dest);
                g_failures.Note(copied.files == made.files + 1, "the engine's installation is incomplete");
                if (variant == 1) g_failures.Note(bar.repaints > 0, "the bar was never repainted");
                double uninstalled = EngineUninstall(log);
                if (variant == 0) uninstall->engine.push_back(uninstalled);
                g_failures.Note(!PathExists(dest), "the engine's removal left the destination");
            } else {
                double start = NowMs();
                g_failures.Note(PlainCopy(source, dest), "the plain copy failed");
                double copied = NowMs() - start;
                install->plain.push_back(copied);
                installBar->plain.push_back(copied);
                start = NowMs();
                g_failures.Note(PlainRemove(dest), "the plain removal failed");
                uninstall->plain.push_back(NowMs() - start);
            }
            if (count && variant != 1) {
                if (variant == 0) {
                    unsigned long long bytes = 0;
                    count->engine.push_back(EngineCount(source, dest, &bytes));
                    g_failures.Note(bytes >= made.bytes, "the counting run counted less than the tree holds");
                } else {
                    double start = NowMs();
                    TreeTotals walked = WalkTree(source);
                    double walk = NowMs() - start;
                    count->plain.push_back(walk);
                    g_failures.Note(walked.bytes == made.bytes, "the walk found another size");
                    // The least a counting run does: the walk, and an open of every source to
                    // compare its size.
                    start = NowMs();
                    walked = WalkTree(source, true);
                    countFloor->engine.push_back(NowMs() - start);
                    countFloor->plain.push_back(walk);
                    g_failures.Note(walked.bytes == made.bytes, "the walk with opens found another size");
                }
            }
        }
    }
    CloseBarWindow(window);
    PlainRemove(source);
}

std::string SystemName()
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    char text[64];
    snprintf(text, sizeof text, "%s %lu.%lu", version.dwPlatformId == VER_PLATFORM_WIN32_NT ? "Windows NT" : "Windows",
             version.dwMajorVersion, version.dwMinorVersion);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    bool breakdown = false, memory = true, engine = true;
    unsigned memoryChild = 0, memoryMade = 0;
    std::string memorySource;
    WholeOptions whole;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--breakdown") == 0) breakdown = true;
        else if (strcmp(argv[i], "--no-memory") == 0) memory = false;
        else if (strcmp(argv[i], "--no-engine") == 0) engine = false;
        else if (strcmp(argv[i], "--media") == 0 && i + 2 < argc) {
            whole.media[0] = argv[++i];
            whole.media[1] = argv[++i];
        } else if (strcmp(argv[i], "--landed") == 0 && i + 2 < argc) {
            whole.landed[0] = argv[++i];
            whole.landed[1] = argv[++i];
        } else if (strcmp(argv[i], "--peer") == 0 && i + 1 < argc) whole.peerFolder = argv[++i];
        else if (strcmp(argv[i], "--memory-child") == 0 && i + 3 < argc) {
            memoryChild = (unsigned)atoi(argv[++i]);
            memoryMade = (unsigned)atoi(argv[++i]);
            memorySource = argv[++i];
        }
        else runs = atoi(argv[i]);
    }
    if (runs < 1) runs = 1;
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string base = std::string(temp) + (memoryChild ? "gibench_memory" : "gibench");
    PlainRemove(base);
    CreateDirectoryA(base.c_str(), nullptr);
    if (memoryChild) {
        int code = RunMemoryChild(base, memoryChild, memoryMade, memorySource);
        PlainRemove(base);
        fflush(stdout);
        return code;
    }

    whole.rounds = runs;
    if (!engine) {
        PlainRemove(base);
        int failed = whole.media[0].empty() ? 0 : RunWholePrograms(whole);
        if (failed) printf("\n%d round(s) did not do their work; see above\n", failed);
        return failed ? 1 : 0;
    }
    int largeRuns = runs < 3 ? 9 : 3 * runs;
    printf("gibench on %s, median of %d runs (large tree: %d), times in ms\n", SystemName().c_str(), runs,
           largeRuns);
    const TreeShape small = {"small", 40, 2000, 1024, 8192};
    const TreeShape large = {"large", 0, 4, 32u << 20, 32u << 20};
    if (breakdown) {
        std::string source = base + "\\src_breakdown";
        MakeTree(source, small);
        PrintBreakdown(base, source);
        PlainRemove(source);
        printf("\n");
    }
    Phase installSmall, installSmallBar, uninstallSmall, countSmall, countFloor, installLarge, installLargeBar,
        uninstallLarge;
    RunTree(base, small, runs, 2.0, 2.5, &installSmall, &installSmallBar, &uninstallSmall, &countSmall, &countFloor);
    RunTree(base, large, largeRuns, 1.3, 1.3, &installLarge, &installLargeBar, &uninstallLarge, nullptr,
            nullptr);
    PlainRemove(base);

    printf("\n%-22s %10s %10s %7s   %s\n", "phase", "engine", "plain", "ratio", "target");
    const Phase* phases[] = {&installSmall, &installLarge, &uninstallSmall, &uninstallLarge, &countSmall,
                             &countFloor, &installSmallBar, &installLargeBar};
    for (const Phase* p : phases) PrintPhase(*p);
    printf("\nevery run, in ms:\n");
    for (const Phase* p : phases) PrintRuns(*p);
    if (memory) {
        printf("\n");
        char program[MAX_PATH];
        GetModuleFileNameA(nullptr, program, sizeof program);
        PrintMemory(program);
    }
    if (!whole.media[0].empty()) {
        printf("\n");
        int failed = RunWholePrograms(whole);
        if (failed) g_failures.Note(false, "rounds of the whole programs did not do their work");
    }
    if (g_failures.count) printf("\n%d run(s) did not do their work; see above\n", g_failures.count);
    fflush(stdout);
    return g_failures.count ? 1 : 0;
}
