// Control identifiers and end codes of setup's dialogs, shared by the templates in setup.rc
// and the page procedures.
#pragma once

// Message dialogs: the text and the two buttons (their identifiers are also the end codes).
#define IDC_MESSAGE_TEXT 1004
#define IDC_FIRST_BUTTON 1018
#define IDC_SECOND_BUTTON 1019

// Shared by several pages.
#define IDC_PAGE_TEXT 1004
#define IDC_BACK 1008
#define IDC_CANCEL 1009

// INSTALL_TO (destination page).
#define IDC_INSTALL 1002
#define IDC_CHOOSE 1003
#define IDC_DEST_SPACE 1005
#define IDC_DEST_PATH 1006

// SYSREQ_DLG.
#define IDC_SYSREQ_LIST 1005
#define IDC_IGNORE 1013

// STATUS_DLG (copy page).
#define IDC_COPYING 1015
#define IDC_PROGRESS_BAR 1016

// EREG_DLG (registration page).
#define IDC_REGISTER_LATER 1007
#define IDC_REGISTER_NOW 1010
#define IDC_CONTEST 1022

// CHOOSE_DESTINATION (folder browser).
#define IDC_BROWSE_TREE 1020
#define IDC_BROWSE_EDIT 1025
#define IDC_BROWSE_DRIVES 1026
#define IDC_BROWSE_FREE 1027
#define IDC_BROWSE_NEEDED 1028

// Icons.
#define IDI_SETUP 102
