#include "early_count.h"

#include <windows.h>

#include "close_request.h"
#include "destination_check.h"
#include "install_worker.h"
#include "wizard_state.h"
#include "runtime/text.h"

namespace {

// Written by the counting thread before it sets the event, read by the page's thread only
// after the event: the wait orders the two.
struct EarlyCount {
    HANDLE done = nullptr;
    char destination[MAX_PATH] = "";
    unsigned bytes = 0;
    bool taken = false;
};

EarlyCount g_count;

DWORD WINAPI Count(void*)
{
    g_count.bytes = CountInstallBytes();
    SetEvent(g_count.done);
    // The walk of the medium that Install's check needs, while the player still reads: it
    // changes nothing and depends on no destination.
    LongestInstalledPath();
    return 0;
}

// Waits for the count, handling what other threads send this one meanwhile (the shell, asked
// for the Start menu's folder, may send to the windows of the process).
bool WaitForCount()
{
    return WaitHandlingSentMessages(g_count.done);
}

}  // namespace

void StartEarlyCount()
{
    if (g_count.done && !g_count.taken) return;
    if (g_count.done) CloseHandle(g_count.done);
    g_count.taken = false;
    g_count.done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!g_count.done) return;
    lstrcpynA(g_count.destination, g_destPath, MAX_PATH);
    DWORD id;
    HANDLE thread = CreateThread(nullptr, 0, Count, nullptr, 0, &id);
    if (thread) {
        CloseHandle(thread);
        return;
    }
    CloseHandle(g_count.done);
    g_count.done = nullptr;
}

bool EarlyCountReady()
{
    return g_count.done && !g_count.taken && WaitForSingleObject(g_count.done, 0) == WAIT_OBJECT_0 &&
           CompareText(g_count.destination, g_destPath) == 0;
}

unsigned InstallBytesForPage()
{
    if (g_count.done && !g_count.taken) {
        g_count.taken = true;
        // The count belongs to the destination it was made for (the drive's cluster size counts).
        if (WaitForCount() && CompareText(g_count.destination, g_destPath) == 0) return g_count.bytes;
    }
    return CountInstallBytes();
}
