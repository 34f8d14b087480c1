// The shipped libraries' entry point (they have no C runtime): the static constructors run
// when the library is loaded; nothing is done per thread.
#include <windows.h>

#include "runtime/static_constructors.h"

extern "C" BOOL WINAPI LibraryStart(HINSTANCE, DWORD reason, void*)
{
    if (reason == DLL_PROCESS_ATTACH) RunStaticConstructors();
    return TRUE;
}
