// An installation killed at any moment of its copy: by the count of its progress reports (each
// report a kill point of its own) and at random moments. After every kill the removal runs from
// the log the installation left, and the machine must be as it was before: no file or folder of
// the installation, and every shared count as before.
#include <doctest/doctest.h>
#include <windows.h>

#include <iterator>
#include <string>
#include <vector>

#include "round_trip_fixture.h"
#include "test_util.h"
#include "runtime/memory.h"

using namespace roundtrip;

namespace {

const DWORD kKilledBySelf = 0xDEAD;     // the installer's exit code when it killed itself
const DWORD kKilledFromOutside = 0xBEEF;
const char kReadyEvent[] = "gitest_killed_installer_ready";

// The counts as the uninstall engine reads them: a value of 0 or 1 is no sharing at all, the
// same as no value (a removal leaves a count of 1 in place by design).
MachineState Counted(MachineState state)
{
    for (auto it = state.shared.begin(); it != state.shared.end();)
        it = it->second > 1 ? std::next(it) : state.shared.erase(it);
    return state;
}

struct Installation {
    Place place;
    std::string shared;
    HANDLE ready;

    Installation() : place("killed")
    {
        MakeTree(place.src, {{"uninst.dat", "the remover's strings"},
                             {"shared.dll", "a newer shared library"},
                             {"common.dll", "a new shared library"},
                             {"data\\readme.txt", "read me"},
                             {"data\\game.exe", std::string(300000, 'g')},
                             {"data\\levels\\level1.dat", std::string(100000, '1')},
                             {"data\\levels\\level2.dat", std::string(2000, '2')},
                             {"data\\levels\\empty\\", ""},
                             {"data\\sound\\music.bin", std::string(200000, 'm')},
                             {"data\\sound\\fx\\click.wav", std::string(500, 'c')}});
        // A file another product installed and counts on.
        shared = place.root + "\\Common Files\\shared.dll";
        MakeTree(place.root, {{"Common Files\\shared.dll", "the other product's library"}});
        testutil::RegSetDword(HKEY_LOCAL_MACHINE, kSharedDlls, shared, 2);
        ready = CreateEventA(nullptr, TRUE, FALSE, kReadyEvent);
        REQUIRE(ready != nullptr);
    }
    ~Installation() { CloseHandle(ready); }

    // Starts the installer; it kills itself at report killAt (0: never).
    PROCESS_INFORMATION Start(unsigned killAt)
    {
        ResetEvent(ready);
        std::string line = "\"" + testutil::BuildPath("tests/round_trip/rt_killed_installer.exe") + "\" \"" + place.log +
                           "\" \"" + place.src + "\" \"" + place.dest + "\" \"" + shared + "\" " +
                           std::to_string(killAt) + " " + kReadyEvent;
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        REQUIRE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        CloseHandle(pi.hThread);
        return pi;
    }

    static DWORD End(PROCESS_INFORMATION& pi)
    {
        if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
        DWORD code = 1;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hProcess);
        return code;
    }

    // Files of the data tree that are there but shorter than their source: copies cut short.
    int PartialFiles() const
    {
        int partial = 0;
        for (const char* name : {"game.exe", "levels\\level1.dat", "sound\\music.bin"}) {
            std::string target = place.dest + "\\" + name;
            if (testutil::Exists(target) &&
                testutil::ReadFile(target).size() < testutil::ReadFile(place.src + "\\data\\" + name).size())
                ++partial;
        }
        return partial;
    }

    // The removal from the log, as the remover runs it; then what differs from before.
    std::string RemoveAndCompare(const MachineState& before)
    {
        if (!testutil::Exists(place.log)) return "no log at " + place.log + "\n";
        char* list = nullptr;
        // The killed process's handles may take a moment to go.
        for (int attempt = 0; attempt < 100 && !list; ++attempt) {
            if (attempt) Sleep(10);
            UninstallFromLog(place.log.c_str(), &list, nullptr, nullptr);
        }
        if (!list) return "the log could not be read\n";
        UninstallFromLog(list, nullptr, nullptr, nullptr);
        FreeBlock(list);
        std::string differences = Differences(Counted(before), Counted(Snapshot(place.root)));
        if (!differences.empty()) {
            // Start the next kill from the state before.
            testutil::RemoveTree(place.dest);
            testutil::RegSetDword(HKEY_LOCAL_MACHINE, kSharedDlls, shared, 2);
        }
        return differences;
    }
};

}  // namespace

TEST_CASE("an installation killed at any moment leaves a log from which the removal takes back everything")
{
    Installation in;
    MachineState before = Snapshot(in.place.root);

    // The whole installation first: how many reports it makes and how long its copy takes.
    PROCESS_INFORMATION pi = in.Start(0);
    REQUIRE(WaitForSingleObject(in.ready, 60000) == WAIT_OBJECT_0);
    DWORD readyAt = GetTickCount();
    DWORD reports = Installation::End(pi);
    DWORD copyTime = GetTickCount() - readyAt;
    REQUIRE(reports > 10);
    REQUIRE(reports < 100000);
    CHECK(testutil::ReadFile(in.place.dest + "\\game.exe").size() == 300000);
    CHECK(testutil::IsFolder(in.place.dest + "\\levels\\empty"));
    CHECK(in.RemoveAndCompare(before) == "");
    MESSAGE("reports: " << reports << ", copy: " << copyTime << " ms");

    int killPoints = 0, partial = 0, failures = 0;
    // A kill at every report. A run may make fewer reports than the first one (chunks that
    // finish between two wake-ups share one), so a kill point beyond its end is no kill; the
    // finished installation is removed all the same.
    for (unsigned killAt = 1; killAt <= reports && failures < 3; ++killAt) {
        pi = in.Start(killAt);
        if (Installation::End(pi) == kKilledBySelf) {
            ++killPoints;
            partial += in.PartialFiles();
        }
        std::string differences = in.RemoveAndCompare(before);
        CHECK_MESSAGE(differences.empty(), "killed at report " << killAt << ":\n" << differences);
        if (!differences.empty()) ++failures;
    }
    // The kills fell into copies too, which is where an unrecorded file would be left.
    CHECK(partial > 0);

    // Kills from outside at random moments of the copy.
    DWORD seed = GetTickCount();
    MESSAGE("random kills from seed " << seed);
    int randomKills = 0;
    for (int round = 0; (randomKills < 30 || killPoints + randomKills < 60) && round < 100 && failures < 3; ++round) {
        seed = seed * 1103515245u + 12345u;
        DWORD delay = (seed >> 8) % (copyTime + 1);
        pi = in.Start(0);
        if (WaitForSingleObject(in.ready, 60000) != WAIT_OBJECT_0) {
            TerminateProcess(pi.hProcess, 1);
            Installation::End(pi);
            FAIL("the installer never got ready");
        }
        DWORD readyAt = GetTickCount();
        // A run over before its kill: the copy is quicker now than the first run's, and the
        // next moments are drawn from the time this one took.
        if (WaitForSingleObject(pi.hProcess, delay) == WAIT_OBJECT_0) copyTime = GetTickCount() - readyAt;
        TerminateProcess(pi.hProcess, kKilledFromOutside);
        DWORD code = Installation::End(pi);
        if (code == kKilledFromOutside) ++randomKills;
        std::string differences = in.RemoveAndCompare(before);
        CHECK_MESSAGE(differences.empty(), "killed after " << delay << " ms:\n" << differences);
        if (!differences.empty()) ++failures;
    }
    MESSAGE("kill points: " << killPoints << " by report, " << randomKills << " at random");
    CHECK(killPoints + randomKills >= 50);
    CHECK(failures == 0);
}
