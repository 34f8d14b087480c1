/*
 * Gives the shared state its starting values, the wizard on its welcome page with nothing
 * cancelled, and launches threads that outlive their closed handles.
 */
#include "wizard_state.h"

HINSTANCE g_hInstance;
std::atomic<int> g_setupState{SETUP_WELCOME};
std::atomic<int> g_cancelled{0};
std::atomic<int> g_quitAsked{0};
std::atomic<HWND> g_hwndStatus{nullptr};
std::atomic<unsigned> g_totalBytes{0};
HWND g_hwndMain;
HFONT g_hFont;
char g_destPath[MAX_PATH];

void StartThread(LPTHREAD_START_ROUTINE procedure, void* argument)
{
    DWORD id;
    HANDLE thread = CreateThread(nullptr, 0, procedure, argument, 0, &id);
    if (thread) CloseHandle(thread);
}
