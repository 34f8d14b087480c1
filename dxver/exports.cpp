// The library's entry point. A test build answers what the test has set (see test_answer.h);
// the shipped library always looks at the system.
#include <windows.h>

#include "runtime_probes.h"
#include "test_answer.h"
#include "version_record.h"

// The installed DirectX as major * 256 + minor, 0 when there is none. The argument is
// reserved: callers pass 0.
extern "C" DWORD __stdcall MicrosoftDirectXInstalled2(DWORD)
{
#ifdef DXVER_TEST_BUILD
    return TestDirectXVersion();
#else
    char record[64];
    ReadVersionRecord(record, sizeof record);
    return InstalledVersion(ProbeRuntimeVersion(), VersionFromRecord(record));
#endif
}
