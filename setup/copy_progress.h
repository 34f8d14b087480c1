// Progress of the installation: the 16.16 fraction the copy page shows, and the callback the
// install worker gives its session. The callback adds up the bytes of every completed step,
// sends the progress to the copy page, holds the copy while a quit question is open, and
// abandons the installation when the user has confirmed quitting or the destination's disk
// has run full.
#pragma once
#include <atomic>

#include "install_session.h"

// Where an abandoned installation resumes. CopyProgressCallback jumps back to the calling
// thread's point, from a step-complete report only, to abandon the installation; session then
// names the session of that report. The jump may pass through the install engine, which holds
// nothing open at that report, but never through a window procedure or other system code.
struct InstallAbortPoint {
    void* frame[5];            // the jump's buffer
    InstallSession* session;   // null until the jump
    InstallAbortPoint* outer;  // the thread's point before this one
};

// point is the calling thread's abort point from BeginInstallAbort to EndInstallAbort.
void BeginInstallAbort(InstallAbortPoint* point);
void EndInstallAbort(InstallAbortPoint* point);

// Marks the place to resume after BeginInstallAbort: 0 at first, non-zero once the callback
// has jumped back (a macro, because the place must be in the function that resumes there).
#define INSTALL_ABORTED(point) (__builtin_setjmp((point)->frame) != 0)

// done / total as a 16.16 fraction in 32-bit arithmetic: 0x10000 when total is 0 or done has
// reached it; large totals are halved (with done) until they fit 16 bits.
unsigned ProgressFraction(unsigned done, unsigned total);

// The install engine's callback. runningTotal (the session's user data) points to the run's
// byte total, which grows by the bytes of every step-complete report. In a real run the
// progress goes to g_hwndStatus (when the copy page has published it) as WM_COPY_PROGRESS.
void CopyProgressCallback(InstallProgress* progress, void* runningTotal);

// Set by the callback when a copy of a real run failed because the destination's disk is
// full; like a confirmed quit it stops the copy and abandons the installation. The install
// worker clears it when it starts installing.
extern std::atomic<int> g_copyDiskFull;

// 1 when a file written to target stopped short of its wanted size because the target's
// drive lacks the room for the rest: the drive has fewer free bytes than are missing.
int CopyStoppedForSpace(const char* target, unsigned wanted);
