// A medium folder for setup.exe in tests: the program and test builds of the two libraries
// beside it, whose answers the test sets through environment variables.
#pragma once
#include <windows.h>
#include <string>

namespace testutil {

// Copies setup.exe, the test GETINFO.dll and the test dxver.dll into the folder (made when
// missing) and returns the path of the copied setup.exe.
std::string StageSetup(const std::string& folder);

// Starts a staged setup.exe with its folder as working folder; false when it cannot start.
bool StartStagedSetup(const std::string& setup, const std::string& folder, PROCESS_INFORMATION* process);
// Ends a started setup.exe (its windows are only looked at) and closes its handles.
void EndStagedSetup(PROCESS_INFORMATION* process);

}  // namespace testutil
