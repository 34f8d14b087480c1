// What a player feels: an installation whose progress goes through setup's own progress
// callback to a bar window of another thread, which stands for the copy page: every report of
// a new whole percentage is a synchronous message to it, and it repaints the bar then.
#pragma once
#include "install_session.h"

struct BarWindow;

// Opens the bar window on a thread of its own; null when no window can be made.
BarWindow* OpenBarWindow();
void CloseBarWindow(BarWindow* bar);

// One installation's progress: the bar, the total it is measured against, setup's running
// total of completed steps, and the repaints counted so far.
struct BarProgress {
    BarWindow* bar;
    unsigned total;
    unsigned running;
    unsigned repaints;
};

// Makes the bar the copy page that setup's callback reports to, for one installation.
void BeginBarInstall(BarProgress* progress);
void EndBarInstall(BarProgress* progress);
// InstallCallback (userData: the BarProgress): setup's CopyProgressCallback with its running total.
void BarProgressCallback(InstallProgress* progress, void* userData);
