// The copy page ("STATUS_DLG"): the progress bar of the installation and its Cancel button,
// open while the install worker copies. Only the worker's close request ends it.
//
// The worker starts before the page opens, so the two meet through g_copyOutcome: the worker
// stores how it ended there before it reads g_hwndStatus for its close request, and the page
// publishes g_hwndStatus before it reads g_copyOutcome. Whichever comes second sees the
// other's store, so a worker that ends before the page opens still gets the page closed.
#pragma once
#include <windows.h>
#include <atomic>

// Progress from the install worker: wParam the 16.16 fraction done, lParam 1 (0 draws the
// current percentage again).
enum { WM_COPY_PROGRESS = WM_USER + 1 };
// The install worker's close request, sent once it has stored its outcome.
enum { WM_COPY_CLOSE = WM_USER + 2 };

// The copy page's end code when the worker's close request ended it (any other end code means
// the page could not be opened).
enum { COPY_PAGE_CLOSED = 1 };

// How the install worker ended; COPY_RUNNING (or COPY_QUITTING) until then. The page ends
// only once the worker has stored an end, and puts COPY_RUNNING back when it closes.
// A confirmed quit and the worker's finish both go through one compare-and-swap from
// COPY_RUNNING, so exactly one of them wins: a quit confirmed after the last progress report
// still undoes the installation, and a Yes that comes after the finish is too late.
enum {
    COPY_RUNNING = 0,
    COPY_QUITTING = 1,      // the user confirmed quitting; the worker has not ended yet
    COPY_FINISHED = 2,      // installed
    COPY_ROLLED_BACK = 3,   // the user quit; everything installed was undone
    COPY_NO_LOG = 4,        // the install log could not be created; nothing was installed
    COPY_DISK_FULL = 5,     // the disk ran full; everything installed was undone
    COPY_LOG_DISK_FULL = 6, // the install log could not be written for a full disk; nothing was installed
    COPY_FAILED = 7         // an item could not be installed (install_outcome.h); everything undone
};
extern std::atomic<int> g_copyOutcome;
// The worker's outcome as the page found it when it closed.
extern std::atomic<int> g_copyEndedAs;
inline bool CopyEnded(int outcome) { return outcome >= COPY_FINISHED; }

// The percentage shown (0 to 100), the last one received, and the client rectangle of the
// bar control (taken at every paint).
extern int g_progressPercent;
extern int g_progressLast;
extern RECT g_progressRect;

INT_PTR CALLBACK CopyPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
