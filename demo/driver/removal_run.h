// A removal as the player starts it: the uninstall entry of the Start menu starts the
// launcher, which starts a temporary remover; the remover's questions and messages are
// told apart by the game's uninstaller table and answered.
#pragma once
#include <windows.h>
#include <set>
#include <string>
#include <vector>
#include "demo_steps.h"
#include "game_tables.h"

// Identifiers of the remover's controls.
enum {
    PROGRESS_TEXT = 1000, RESTART_SKIP = 1000, RESTART_UNINSTALL = 1001, RESTART_CANCEL = 1002,
    REMOVER_LIST = 1005, ERRORS_OK = 1010, RESTARTNOW_NOW = 1018, RESTARTNOW_LATER = 1019, RESTARTNOW_TEXT = 1020
};

// The window of the remover a dialog is: "confirm", "progress", "restart", "errors",
// "restartnow", "removed", "invalidlog", "usage" or "other".
std::string RemoverWindowName(const Texts& remover, const std::string& programName, HWND window);

// How the questions are answered and which windows are photographed (names of the shots;
// an empty name takes none).
struct RemovalPlan {
    std::string programName;              // the name the remover shows: the log's name
    int restartAnswer = RESTART_SKIP;     // files in use: Skip, Uninstall or Cancel
    int restartNowAnswer = RESTARTNOW_LATER;
    std::string confirmShot = "remove-confirm", progressShot = "remove-progress", restartShot = "remove-in-use",
                errorsShot = "remove-errors", restartNowShot = "remove-restart", removedShot = "removed";
};

struct RemovalSeen {
    std::vector<std::string> windows;         // every window of the remover, in order
    std::vector<std::string> inUse, left;     // the lists of RESTART and ERRORS
    bool progressShot = false;
};

// Opens the uninstall entry and answers the remover until it has ended; false (after
// saying why) when a window does not come or the remover does not end.
bool RunRemoval(const Texts& remover, const std::string& uninstallEntry, const RemovalPlan& plan, Shots* shots,
                RemovalSeen* seen);
