// What a player feels: an installation whose every progress report is sent, synchronously, to
// a window of another thread that repaints a bar when the whole percentage changes, as the
// setup program's copy page does.
#pragma once
#include "install_session.h"

struct BarWindow;

// Opens the bar window on a thread of its own; null when no window can be made.
BarWindow* OpenBarWindow();
void CloseBarWindow(BarWindow* bar);

// The state the callback works on: the bar, the total the progress is measured against and the
// running total of completed steps.
struct BarProgress {
    BarWindow* bar;
    unsigned total;
    unsigned running;
    unsigned repaints;
};

// InstallCallback that sends every report to the bar (userData: a BarProgress).
void BarProgressCallback(InstallProgress* progress, void* userData);
