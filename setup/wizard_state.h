// The wizard's process-wide state: the page state and the flags and handles that the main
// thread, the install worker and the progress callback share. Values that cross threads are
// atomic; the rest belong to the main thread.
#pragma once
#include <windows.h>
#include <atomic>

// Page states of the wizard's loop (the copy page and the install worker store 8 and 9).
enum {
    SETUP_DONE = 0,
    SETUP_WELCOME = 1,
    SETUP_DIRECTX = 2,
    SETUP_ASKTOQUIT = 3,
    SETUP_INSTALLTO = 4,
    SETUP_COPY = 5,
    SETUP_EREG = 6,
    SETUP_SYSREQ = 7,
    SETUP_EXIT = 8,
    SETUP_FINISH = 9
};

extern HINSTANCE g_hInstance;
extern std::atomic<int> g_setupState;
extern std::atomic<int> g_cancelled;          // the user confirmed quitting during the copy
extern std::atomic<int> g_quitAsked;          // a quit question is on screen: the copy holds still
extern std::atomic<HWND> g_hwndStatus;        // the open copy page, or null
extern std::atomic<unsigned> g_totalBytes;    // what the copy progress is measured against
extern HWND g_hwndMain;                       // the full-screen background window
extern HFONT g_hFont;                         // the font of every dialog control
extern char g_destPath[MAX_PATH];             // destination folder of the installation

// Starts a thread at once; its handle is not kept and nobody waits for it.
void StartThread(LPTHREAD_START_ROUTINE procedure, void* argument);
