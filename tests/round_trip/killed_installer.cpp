// An installation that can be killed:
//   rt_killed_installer LOG SOURCE DESTINATION SHARED KILL_AT READY_EVENT
// opens a session on LOG, takes a reference on the existing shared file SHARED, sets the named
// event, then installs what a game's setup installs: the remover's strings into the uninstall
// folder, the data tree into the destination, and a new shared library. With KILL_AT above 0
// the process kills itself (as a power cut would end it, with nothing cleaned up) at the
// progress report of that number. It ends with the number of reports it saw, or 100000 plus
// the status when the log cannot be opened.
#include <windows.h>
#include <stdlib.h>

#include "install_files.h"

namespace {

const UINT kKilledExitCode = 0xDEAD;

struct Counter {
    unsigned reports;
    unsigned killAt;
};

void CountReport(InstallProgress*, void* userData)
{
    Counter* counter = static_cast<Counter*>(userData);
    if (++counter->reports == counter->killAt) TerminateProcess(GetCurrentProcess(), kKilledExitCode);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 7) return 99;
    int status = 0;
    InstallSession* session = OpenInstallLog(argv[1], &status);
    if (!session) return 100000 + status;
    Counter counter = { 0, (unsigned)atoi(argv[5]) };
    SetInstallOption(session, INSTALL_OPT_SOURCE, argv[2]);
    SetInstallOption(session, INSTALL_OPT_DEST, argv[3]);
    SetInstallOption(session, INSTALL_OPT_CALLBACK, (const void*)&CountReport);
    SetInstallOption(session, INSTALL_OPT_USERDATA, &counter);

    InstallFiles(session, "shared.dll", argv[4], INSTALL_SHARED);
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[6]);
    if (ready) {
        SetEvent(ready);
        CloseHandle(ready);
    }
    InstallFiles(session, "uninst.dat", "uninstall\\strings.dat", 0);
    InstallFiles(session, "data", "", INSTALL_SUBFOLDERS);
    InstallFiles(session, "common.dll", "lib\\common.dll", INSTALL_SHARED);
    CloseInstallLog(session);
    return (int)counter.reports;
}
