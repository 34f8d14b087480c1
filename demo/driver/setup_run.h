// One run of setup.exe driven page by page, as the player clicks through it.
#pragma once
#include <windows.h>
#include <string>
#include "demo_steps.h"
#include "game_tables.h"
#include "setup_pages.h"

struct SetupRun {
    const Texts* setup = nullptr;
    Shots* shots = nullptr;
    PROCESS_INFORMATION process = {};
    HWND left = nullptr;   // the page last acted on, until another page comes up
    ~SetupRun();
};

// Starts setup.exe (a path on the medium) with extra environment variables.
bool StartSetup(SetupRun* run, const std::string& setupExe, const Environment& extra = Environment());
// The next page (see WaitForPage).
Page NextPage(SetupRun* run, DWORD timeoutMs = 30000);
// The next page, which must be the one named (names separated by '|'); false after saying
// what came instead.
bool ExpectPage(SetupRun* run, const char* names, Page* page, DWORD timeoutMs = 30000);
// Presses a button of the page and waits until the page has gone or another covers it.
bool Press(SetupRun* run, const Page& page, int id, DWORD timeoutMs = 30000);
// Waits for setup to end; false after the timeout (setup is then ended by force).
bool WaitForSetupEnd(SetupRun* run, DWORD timeoutMs = 30000);

// Photographs the copy page as it goes (part-way when a reading of its bar catches it so,
// else as first seen) and waits until the copy has ended. A copy over before its page could
// be photographed is no failure: the walk says so and goes on without that picture.
bool WatchCopy(SetupRun* run, const Page& page, const std::string& shot, DWORD timeoutMs = 300000);

// Holds the copy part-way for its picture: Cancel is pressed once the bar has reached a few
// percent, which holds the copy still while setup asks whether to quit; the question is
// photographed (questionShot, unless empty), moved aside for the copy page's picture, put
// back and answered (quit: Yes, else No). Then waits until the copy page has gone.
bool HoldCopy(SetupRun* run, const Page& page, const std::string& shot, const std::string& questionShot, bool quit,
              DWORD timeoutMs = 300000);
