// Control and end-code identifiers of the remover's dialogs.
#pragma once

// PROGRESS
#define IDC_PROGRESS_TEXT 1000
#define PROGRESS_TIMER 100

// RESTART
#define IDC_RESTART_SKIP 1000
#define IDC_RESTART_UNINSTALL 1001
#define IDC_RESTART_CANCEL 1002
#define IDC_RESTART_TEXT 1003
#define IDC_RESTART_OPTIONS 1004
#define IDC_RESTART_LIST 1005
#define IDC_RESTART_CANCEL_TEXT 1006
#define IDC_RESTART_UNINSTALL_TEXT 1007
#define IDC_RESTART_SKIP_TEXT 1008

// ERRORS
#define IDC_ERRORS_TEXT 1003
#define IDC_ERRORS_TEXT2 1004
#define IDC_ERRORS_LIST 1005
#define IDC_ERRORS_OK 1010

// RESTARTNOW
#define IDC_RESTARTNOW_NOW 1018
#define IDC_RESTARTNOW_LATER 1019
#define IDC_RESTARTNOW_TEXT 1020

// DAMAGED: the log is damaged or names what is not the game's (before the removal: go on or
// cancel; after it, for what only the undo met: OK alone)
#define IDC_DAMAGED_GO_ON 1001
#define IDC_DAMAGED_CANCEL 1002
#define IDC_DAMAGED_TEXT 1003
#define IDC_DAMAGED_TEXT2 1004
#define IDC_DAMAGED_LIST 1005
