// The system's folder for programs, where the default destination lies.
#pragma once

// A heap copy the caller frees: the registry's "ProgramFilesDir", or else the Windows folder's
// drive root followed by "Program Files". Null only when memory runs out.
char* GetProgramFilesDir();
