// Telling setup's pages apart while a test drives the wizard: a string table whose texts
// differ from page to page, and the page a dialog is, read from its title and text. Compile
// this file (and setup_strings_fixture.cpp) into the test program.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

#include "setup_strings_fixture.h"

namespace testutil {

// Every name of setup's table, with distinct texts for the pages and their buttons, the
// placement centred, and the requirements at 90 MHz and 16 MB; then the overrides.
SetupTexts WizardTexts(const SetupTexts& overrides = SetupTexts());

// The texts WizardTexts gives (made once).
const SetupTexts& DefaultPageTexts();

// The page a dialog is, by the texts of setup's table (those of WizardTexts, or a real
// medium's table): "welcome", "directx", "asktoquit", "exit", "finish", "swapspace",
// "diskspace", "badlocation", "folderhasfiles", "destination", "sysreq", "ereg", "copy", "messagebox" (a system
// message box), or "other: <title>".
std::string PageName(HWND dialog, const SetupTexts& texts = DefaultPageTexts());

// Waits for the next visible dialog of the process and returns its name (and handle). When
// the event or process handle `ended` is signalled first, "end"; after the timeout, "timeout".
std::string NextPage(DWORD processId, HANDLE ended, HWND* dialog, DWORD timeoutMs = 20000,
                     const SetupTexts& texts = DefaultPageTexts());

// Presses a button and waits until its dialog is gone; false when it stays.
bool PressAndWait(HWND dialog, int id);

// One step of a drive through the wizard: the page expected (names separated by '|') and
// the button pressed on it, or, with press 0, an action that leaves the page itself.
struct WizardStep {
    const char* pages;
    int press;
    std::function<void(HWND)> act = nullptr;
};

// Drives the wizard of a process (this one included): each step waits for the next page and,
// when it is the expected one, presses its button. After the steps, or at the first page not
// expected, the run is ended the shortest way (Cancel on a page, Yes to the quit question,
// OK on the Exit and Finish pages, Cancel on the DirectX warning, the first button of any
// other message dialog). Returns every page seen,
// then "end" (the event or process `ended` signalled) or "timeout".
std::vector<std::string> DriveWizard(DWORD processId, HANDLE ended, const std::vector<WizardStep>& steps);

}  // namespace testutil
