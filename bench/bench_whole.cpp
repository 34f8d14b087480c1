/*
 * Races setup and its remover against a peer installer, the plain system calls and optionally an
 * earlier build, on a small and a large tree. RunTreeRounds runs the contestants in rotating order
 * and gathers their times in one TreeTimes for each tree; RunWholePrograms then prints medians,
 * targets and the single rounds from them. Failed checks go through Note into g_failed, which
 * becomes the return value, so a failure is reported without stopping the remaining rounds. The
 * contestants install for real into fixed or default folders, so they must run one after another.
 */
#include "bench_whole.h"

#include <windows.h>
#include <stdio.h>

#include <vector>

#include "bench_clock.h"
#include "bench_player.h"
#include "bench_tree.h"

namespace {

// Index 0 is the small tree and 1 the large one, in step with the targets, media and landed. The
// names also form the peer's program names, such as small.exe.
const char* const kTreeNames[2] = {"small", "large"};
const char kPeerDest[] = "C:\\gibench_peer";
const char kFloorDest[] = "C:\\gibench_floor";

// Targets, ours / peer.
const double kInstallTargets[2] = {1.0, 0.75};
// Highest allowed ratios, so 0.75 asks for an installation in at most three quarters of the peer's
// time, and 1.0 for one no slower.
const double kUninstallTargets[2] = {1.0, 1.0};
// Start to the Destination page: within setup's start-up plus this many counting floors.
const double kDestinationFloors = 1.5;

// One value for each recorded round, in ms. Setup, the earlier build and the peer add nothing for
// a failed round, so these lists can differ in length.
struct TreeTimes {
    std::vector<double> startup, toDestination, install, uninstall;          // setup and the remover
    std::vector<double> landedInstall, landedUninstall, landedToDestination;  // the earlier build
    std::vector<double> peerInstall, peerUninstall;                           // start-up subtracted
    std::vector<double> floorInstall, floorUninstall, countingFloor;
};

// Shared by every contestant through Note and reset at the start of RunWholePrograms.
int g_failed = 0;

void Note(bool ok, const char* what)
{
    if (ok) return;
    ++g_failed;
    fprintf(stderr, "gibench: %s\n", what);
}

// A failed run is dropped whole: the phases it never reached still hold 0 and would pull the
// medians down.
void RecordPlayer(const PlayerRun& run, TreeTimes* t, bool landed)
{
    Note(run.ok, landed ? "a round of the earlier build did not do its work" : "a round of setup did not do its work");
    if (!run.ok) return;
    if (landed) {
        t->landedInstall.push_back(run.install);
        t->landedUninstall.push_back(run.uninstall);
        t->landedToDestination.push_back(run.toDestination);
        return;
    }
    t->startup.push_back(run.startup);
    t->toDestination.push_back(run.toDestination);
    t->install.push_back(run.install);
    t->uninstall.push_back(run.uninstall);
}

// The peer's installation and removal, each less the same program's run without files.
void RunPeer(const std::string& folder, const char* tree, TreeTimes* t)
{
    std::string dest = kPeerDest;
    // An NSIS uninstaller normally goes on from a temporary copy of itself after its first process
    // ends. RunSilently waits for the whole job, so the folder can be checked as soon as it
    // returns.
    std::string uninstaller = "\"" + dest + "\\uninstall.exe\" /S";
    // NSIS wants /D= as the last parameter and without quotes. This run without files measures the
    // start-up that is subtracted below.
    double emptyInstall = RunSilently("\"" + folder + "empty.exe\" /S /D=" + dest);
    double emptyUninstall = RunSilently(uninstaller);
    Note(!PathExists(dest), "the peer's empty removal left its folder");
    double install = RunSilently("\"" + folder + tree + ".exe\" /S /D=" + dest);
    // Must be looked at before the removal, which takes this file away again.
    bool installed = PathExists(dest + "\\uninstall.exe");
    double uninstall = RunSilently(uninstaller);
    // RunSilently reports failure as a negative time, which must not reach the subtraction.
    bool ok = emptyInstall >= 0 && emptyUninstall >= 0 && install >= 0 && uninstall >= 0 && installed &&
              !PathExists(dest);
    Note(ok, "a round of the peer did not do its work");
    PlainRemove(dest);
    if (!ok) return;
    // With 900 ms for the tree and 300 ms for the empty program, 600 ms is recorded. Noise can
    // make the difference zero or negative, which PrintRow allows for.
    t->peerInstall.push_back(install - emptyInstall);
    t->peerUninstall.push_back(uninstall - emptyUninstall);
}

// The copy has to come first, since it makes the tree that the plain removal is timed on. The last
// step opens every file of the medium's data and keeps only the time, not the totals.
void RunFloor(const std::string& data, TreeTimes* t)
{
    double start = NowMs();
    Note(PlainCopy(data, kFloorDest), "the plain copy from the medium failed");
    t->floorInstall.push_back(NowMs() - start);
    start = NowMs();
    Note(PlainRemove(kFloorDest), "the plain removal failed");
    t->floorUninstall.push_back(NowMs() - start);
    start = NowMs();
    WalkTree(data, true);
    t->countingFloor.push_back(NowMs() - start);
}

void RunTreeRounds(const WholeOptions& o, int tree, TreeTimes* t)
{
    const std::string& medium = o.media[tree];
    // This count is also what the earlier build's medium must install, so both media have to carry
    // the same number of files.
    unsigned files = WalkTree(medium + "data").files;
    bool landed = !o.landed[tree].empty();
    int variants = landed ? 4 : 3;
    printf("whole programs, %s medium %s: %u files\n", kTreeNames[tree], medium.c_str(), files);
    fflush(stdout);
    PlainRemove(kPeerDest);
    PlainRemove(kFloorDest);
    // One round untimed: the first programs of a Wine session start slower while the
    // session's own services are still coming up, and the files are read once.
    TreeTimes warmUp;
    // These times are thrown away, but a failure here still counts in g_failed.
    RecordPlayer(RunPlayer(medium, files), &warmUp, false);
    RunPeer(o.peerFolder, kTreeNames[tree], &warmUp);
    if (landed) RecordPlayer(RunPlayer(o.landed[tree], files), &warmUp, true);
    for (int round = 0; round < o.rounds; ++round) {
        for (int turn = 0; turn < variants; ++turn) {
            // Each round starts one contestant later, so that none always runs first. With three
            // variants, round 0 goes 0, 1, 2, round 1 goes 1, 2, 0 and round 2 goes 2, 0, 1. Case
            // 3 is reached only when an earlier build is given.
            switch ((round + turn) % variants) {
            case 0: RecordPlayer(RunPlayer(medium, files), t, false); break;
            case 1: RunPeer(o.peerFolder, kTreeNames[tree], t); break;
            case 2: RunFloor(medium + "data", t); break;
            case 3: RecordPlayer(RunPlayer(o.landed[tree], files), t, true); break;
            }
        }
    }
}

// A divisor of zero or less gives 0, which keeps infinities out of the table.
double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

// A peer whose run with files took no longer than its run without them (their difference
// lost in the noise) gives no ratio.
void PrintRow(const char* phase, const char* tree, double ours, double peer, double floor, double target,
              double landed)
{
    char name[48];
    snprintf(name, sizeof name, "%s %s", phase, tree);
    printf("%-22s %9.1f %9.1f %9.1f %8.2f ", name, ours, peer, floor, Ratio(ours, floor));
    // With ours at 600 ms and the peer at 800 ms the ratio is 0.75, which meets a target of 0.75.
    // The unrounded ratio is compared, so 0.754 prints as 0.75 and is still MISSED.
    if (peer > 0)
        printf("%8.2f   <= %.2f %-6s", Ratio(ours, peer), target, Ratio(ours, peer) <= target ? "met" : "MISSED");
    else
        printf("%8s   <= %.2f %-6s", "-", target, "-");
    if (landed > 0) printf("  landed %.1f (ours/landed %.2f)", landed, Ratio(ours, landed));
    printf("\n");
}

// Values stand in the order they were recorded; since failed rounds may be left out, a position is
// not always the round's number.
void PrintRuns(const char* name, const char* tree, const std::vector<double>& values)
{
    printf("%s %s:", name, tree);
    for (double v : values) printf(" %.1f", v);
    printf("\n");
}

}  // namespace

int RunWholePrograms(const WholeOptions& o)
{
    g_failed = 0;
    TreeTimes times[2];
    for (int tree = 0; tree < 2; ++tree) RunTreeRounds(o, tree, &times[tree]);

    printf("\nwhole programs, median of %d rounds, times in ms (peer: its own start-up subtracted)\n", o.rounds);
    printf("%-22s %9s %9s %9s %8s %8s   %s\n", "phase", "ours", "peer", "floor", "/floor", "/peer", "target (ours/peer)");
    for (int tree = 0; tree < 2; ++tree) {
        const TreeTimes& t = times[tree];
        PrintRow("install", kTreeNames[tree], Median(t.install), Median(t.peerInstall), Median(t.floorInstall),
                 kInstallTargets[tree], Median(t.landedInstall));
    }
    for (int tree = 0; tree < 2; ++tree) {
        const TreeTimes& t = times[tree];
        PrintRow("uninstall", kTreeNames[tree], Median(t.uninstall), Median(t.peerUninstall), Median(t.floorUninstall),
                 kUninstallTargets[tree], Median(t.landedUninstall));
    }
    printf("\n%-22s %9s %9s %9s %9s   %s\n", "setup to Destination", "start-up", "to page", "counting", "allowed",
           "target: start-up + 1.5 x counting floor");
    for (int tree = 0; tree < 2; ++tree) {
        const TreeTimes& t = times[tree];
        double startup = Median(t.startup), page = Median(t.toDestination), floor = Median(t.countingFloor);
        // The time to the page is counted from the start of setup, so start-up belongs in the
        // allowance too. A start-up of 200 ms and a counting floor of 100 ms allow 350 ms.
        double allowed = startup + kDestinationFloors * floor;
        printf("%-22s %9.1f %9.1f %9.1f %9.1f   %s", kTreeNames[tree], startup, page, floor, allowed,
               page <= allowed ? "met" : "MISSED");
        if (!t.landedToDestination.empty()) printf("  landed %.1f", Median(t.landedToDestination));
        printf("\n");
    }
    printf("\nevery round, in ms:\n");
    for (int tree = 0; tree < 2; ++tree) {
        const TreeTimes& t = times[tree];
        const char* n = kTreeNames[tree];
        PrintRuns("setup install", n, t.install);
        PrintRuns("peer install", n, t.peerInstall);
        PrintRuns("floor install", n, t.floorInstall);
        PrintRuns("remover uninstall", n, t.uninstall);
        PrintRuns("peer uninstall", n, t.peerUninstall);
        PrintRuns("floor uninstall", n, t.floorUninstall);
        PrintRuns("setup start-up", n, t.startup);
        PrintRuns("setup to Destination", n, t.toDestination);
        PrintRuns("counting floor", n, t.countingFloor);
        if (!t.landedInstall.empty()) {
            PrintRuns("landed install", n, t.landedInstall);
            PrintRuns("landed uninstall", n, t.landedUninstall);
            PrintRuns("landed to Destination", n, t.landedToDestination);
        }
    }
    fflush(stdout);
    return g_failed;
}
