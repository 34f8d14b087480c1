// A medium folder for setup.exe in tests: the program and test builds of the two libraries
// beside it, whose answers the test sets through environment variables.
#pragma once
#include <string>

namespace testutil {

// Copies setup.exe, the test GETINFO.dll and the test dxver.dll into the folder (made when
// missing) and returns the path of the copied setup.exe.
std::string StageSetup(const std::string& folder);

}  // namespace testutil
