// setup's pages seen from outside, as a player sees them: each is told apart by its title
// or its text from the game's own string table, and driven through its buttons.
#pragma once
#include <windows.h>
#include <string>
#include "game_tables.h"

// Identifiers of setup's controls that the driver presses or reads.
enum {
    PAGE_TEXT = 1004, FIRST_BUTTON = 1018, SECOND_BUTTON = 1019,
    DEST_INSTALL = 1002, DEST_CHOOSE = 1003, DEST_SPACE = 1005, DEST_PATH = 1006,
    PAGE_BACK = 1008, PAGE_CANCEL = 1009, SYSREQ_IGNORE = 1013, SYSREQ_LIST = 1005,
    EREG_LATER = 1007, EREG_NOW = 1010, EREG_CONTEST = 1022, COPY_BAR = 1016,
    BROWSE_EDIT = 1025, BROWSE_FREE = 1027, BROWSE_NEEDED = 1028
};

// The folder browser's caption is built into setup.
extern const char kBrowserTitle[];

// The page a dialog of setup is: "welcome", "directx", "asktoquit", "exit", "finish",
// "diskspace", "badlocation", "gameswap", "tempswap", "diskfull" (the disk filled during
// the copy), "nolog" (the install log could not be made), "destination", "sysreq", "ereg",
// "copy", "browser", "messagebox" (a system message box), or "other".
std::string SetupPageName(const Texts& setup, HWND dialog);

// A page that is showing: its name and window.
struct Page {
    std::string name;
    HWND window = nullptr;
};

// Waits for setup's topmost visible dialog other than `notThis` (a page that stays open
// under a message of its own counts again once the message has gone). Name "end" when
// the process ended first, "timeout" after the timeout.
Page WaitForPage(const Texts& setup, DWORD processId, HANDLE process, HWND notThis, DWORD timeoutMs = 30000);
// Waits until the page's window is gone or covered by another page of the process.
bool WaitUntilLeft(HWND window, DWORD processId, DWORD timeoutMs = 30000);

// The share of the copy page's bar that is filled, 0 to 100, read from the screen; -1 when
// the bar cannot be read.
int CopyBarPercent(HWND copyPage);
