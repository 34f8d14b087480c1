#include "early_measures.h"

#include <windows.h>

#include "close_request.h"
#include "directx_version.h"
#include "getinfo.h"
#include "runtime/memory.h"

namespace {

// Written by the measuring thread before it sets the event, read by the page's thread only
// after the event: the wait orders the two.
struct EarlyMeasures {
    HANDLE directxDone = nullptr;   // set first: the DirectX check takes a few ms, the rest 150
    unsigned directxVersion = 0;
    bool directxTaken = false;
    HANDLE done = nullptr;
    int processorSpeed = 0;
    char videoMemory[GETINFO_TEXT_SIZE] = "";
    bool speedTaken = false;
    bool videoTaken = false;
};

EarlyMeasures g_early;

DWORD WINAPI Measure(void*)
{
    g_early.directxVersion = GetDirectXVersion();
    SetEvent(g_early.directxDone);
    g_early.processorSpeed = GetProcessorSpeed();
    FindVideoMemory(g_early.videoMemory);
    g_early.videoMemory[GETINFO_TEXT_SIZE - 1] = 0;
    SetEvent(g_early.done);
    return 0;
}

// True once the early measurements are in (waiting for them); false when none were started.
// The wait takes the messages other threads send this one meanwhile: should DirectDraw ask
// something of a window of this thread while it starts, neither thread would go on otherwise.
bool EarlyResults()
{
    if (!g_early.done) return false;
    return WaitHandlingSentMessages(g_early.done);
}

bool Signalled(HANDLE event) { return event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

}  // namespace

void StartEarlyMeasures()
{
    if (g_early.done) return;
    g_early.directxDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_early.done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = nullptr;
    DWORD id;
    if (g_early.directxDone && g_early.done) thread = CreateThread(nullptr, 0, Measure, nullptr, 0, &id);
    if (thread) {
        CloseHandle(thread);
        return;
    }
    if (g_early.directxDone) CloseHandle(g_early.directxDone);
    if (g_early.done) CloseHandle(g_early.done);
    g_early.directxDone = nullptr;
    g_early.done = nullptr;
}

unsigned DirectXVersionForPage()
{
    if (!g_early.directxTaken && g_early.directxDone && WaitHandlingSentMessages(g_early.directxDone)) {
        g_early.directxTaken = true;
        return g_early.directxVersion;
    }
    return GetDirectXVersion();
}

bool EarlyDirectXAtLeast(unsigned needed)
{
    return !g_early.directxTaken && Signalled(g_early.directxDone) && g_early.directxVersion >= needed;
}

int ProcessorSpeedForPage()
{
    if (!g_early.speedTaken && EarlyResults()) {
        g_early.speedTaken = true;
        return g_early.processorSpeed;
    }
    return GetProcessorSpeed();
}

void VideoMemoryForPage(char* text)
{
    if (!g_early.videoTaken && EarlyResults()) {
        g_early.videoTaken = true;
        CopyBytes(text, g_early.videoMemory, GETINFO_TEXT_SIZE);
        return;
    }
    FindVideoMemory(text);
}
