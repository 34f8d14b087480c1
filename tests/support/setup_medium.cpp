#include "setup_medium.h"

#include <windows.h>
#include "gui_driver.h"
#include "test_util.h"

namespace testutil {

std::string StageSetup(const std::string& folder)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string setup = folder + "\\setup.exe";
    // FALSE lets the copy replace one from an earlier staging.
    CopyFileA(BuildPath("setup/setup.exe").c_str(), setup.c_str(), FALSE);
    CopyFileA(BuildPath("getinfo/test/GETINFO.dll").c_str(), (folder + "\\GETINFO.dll").c_str(), FALSE);
    CopyFileA(BuildPath("dxver/test/dxver.dll").c_str(), (folder + "\\dxver.dll").c_str(), FALSE);
    return setup;
}

bool StartStagedSetup(const std::string& setup, const std::string& folder, PROCESS_INFORMATION* process)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    *process = PROCESS_INFORMATION();
    std::string commandLine = "\"" + setup + "\"";
    return CreateProcessA(setup.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                          process) != FALSE;
}

void EndStagedSetup(PROCESS_INFORMATION* process)
{
    TerminateProcess(process->hProcess, 0);
    WaitForProcessEnd(process->hProcess, 10000);
    CloseHandle(process->hThread);
    CloseHandle(process->hProcess);
}

}  // namespace testutil
