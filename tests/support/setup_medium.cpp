/*
 * Lays out a folder from which a test can start setup.exe with the test libraries beside it.
 */
#include "setup_medium.h"

#include <windows.h>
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

}  // namespace testutil
