// The system requirements page as the tests open it: the answers of the test GETINFO.dll,
// setup's strings and font, and what a user sees on the page.
#pragma once
#include <windows.h>
#include <string>

#include "setup_strings_fixture.h"

// What the test library answers; null leaves an answer unset (it then passes everything).
struct LibraryAnswer {
    const char* mhz;
    const char* memory;
    const char* video;
};
void SetLibraryAnswer(const LibraryAnswer& answer);

// Gives setup's code its instance, a font of its own (g_hFont) and the wizard texts with
// the overrides.
void PrepareSetup(const testutil::SetupTexts& overrides = testutil::SetupTexts());

// What the page showed, and how it ended.
struct SysReqView {
    bool shown = false;
    INT_PTR result = 0;
    std::string title, problem, list, back, cancel, ignore;
    bool dialogFont = false;     // g_hFont on 1004, 1008, 1009 and 1013
    bool listOwnFont = false;    // the problem list kept the template's font
    bool ignoreFocused = false;
    bool escapeKept = false;     // Escape did not close the page
    RECT rect = {0, 0, 0, 0};
};

// Opens the page and, when it shows, reads it, presses Escape, then ends it with the button
// `press` (0: the Enter key).
SysReqView OpenSysReq(int press = 1013);
