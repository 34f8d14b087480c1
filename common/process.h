// Moving between programs: writing a resource of the running program to a file, and
// starting another program with its own folder as working folder.
#pragma once
#include <windows.h>

int WriteResourceToFile(const char* type, const char* name, const char* path);
HANDLE StartProgram(const char* program, const char* arguments);
