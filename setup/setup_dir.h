// The folder that holds the running setup program: every relative file name that setup
// opens ("strings.dat", "register.exe", the bitmaps, the install sources) is taken there.
#pragma once
#include <windows.h>

// Folder of the running setup program, without a trailing separator unless it is a drive
// root such as D:\.
extern char g_setupDir[MAX_PATH];

// Fills g_setupDir and makes that folder the current directory.
void EnterSetupDir();
