// Running another host program (the CD image maker) without a shell between: its arguments
// reach it as they are, whatever the file names hold.
#pragma once
#include <string>
#include <vector>

// Runs the program (found on PATH) and waits for it. Returns its exit code, or -1 when it
// cannot be started; its standard output and standard error are returned in the strings.
int RunProgram(const std::vector<std::string>& arguments, std::string* output, std::string* errors);
