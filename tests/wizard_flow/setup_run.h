// setup.exe as the wizard tests run it: a medium folder staged with the test libraries and a
// string table of distinct texts, the libraries' answers set for the run, and the wizard
// driven page by page until the program ends.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

#include "wizard_pages.h"

// What the test libraries answer during a run (null: unset). The processor fails the system
// requirements by default, so that the page after the destination is one the tests drive.
struct LibraryAnswers {
    const char* dxver = nullptr;
    const char* mhz = "1";
};

// A fresh medium C:\gitest\<name>: setup.exe, the test GETINFO.dll and dxver.dll, and
// strings.dat with the wizard texts and the overrides.
std::string StageMedium(const std::string& name, const testutil::SetupTexts& overrides = testutil::SetupTexts());
// The same in an existing folder, "R:" for the root of drive R:.
void StageMediumIn(const std::string& folder, const testutil::SetupTexts& overrides = testutil::SetupTexts());

struct SetupRun {
    std::vector<std::string> pages;   // every page seen, then "end" (or "timeout")
    int exitCode = -1;                // -1 when the program did not end and was stopped
    unsigned long processId = 0;
};

// Starts the medium's setup.exe (working folder C:\), drives the steps, ends the run the
// shortest way and waits for the program to end.
SetupRun RunSetup(const std::string& medium, const std::vector<testutil::WizardStep>& steps,
                  const LibraryAnswers& answers = LibraryAnswers());

// The process id of the run in progress (for the steps' actions).
unsigned long CurrentSetupProcess();

// The full-screen background window of a running setup (the one window it owns that no other
// owns), or null.
HWND SetupBackground(unsigned long processId);

// The pages of a run as one text, for messages.
std::string Joined(const std::vector<std::string>& pages);
