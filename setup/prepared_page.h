// The page after the one on screen, made while the player reads that one: creating a dialog
// and its controls under Wine takes several ms, and closing the page on screen before the next
// one is up takes several more. The page is made hidden at the first idle moment of the page
// on screen, may be shown over it at its button (which then closes beneath it), and runs
// modally like any other page. It is a dialog of its template and procedure like the others;
// only its procedure must end it with EndPage and fill in at WM_PAGE_SHOWING what it could not
// know when it was made.
#pragma once
#include <windows.h>

// Sent to a prepared page just before it shows (wParam and lParam 0): the page completes its
// content and sets its focus, as a page run by DialogBoxParam does in WM_INITDIALOG.
enum { WM_PAGE_SHOWING = WM_APP + 21 };

// The creation parameter (WM_INITDIALOG's lParam) of a page made ahead; DialogBoxParam pages
// get 0.
const LPARAM kPageMadeAhead = 0x50414745;

// The page (template and procedure) is to be made, hidden, at the next idle moment of the
// page on screen; nothing while a page made ahead is waiting.
void PreparePage(const char* templateName, DLGPROC procedure);

// For the background window's WM_ENTERIDLE (the modal page on screen has shown and waits for
// the player; a dialog loop may send it before that page's first paint): paints the page on
// screen, then makes the page asked for, owned by the background window. A page that cannot
// be made is left to be run the ordinary way.
void OnPageIdle(HWND owner, HWND pageOnScreen);

// Shows the prepared page of that template now, filled in and painted, over whatever is on
// screen; false when there is none. The page on screen must close next.
bool ShowPreparedPage(const char* templateName);

// Runs the page modally with the owner disabled until its procedure ends it, and returns
// what it ended with: the prepared page when it is of that template (shown first if it is
// not yet), else the template by DialogBoxParamA. Either way the page is gone afterwards.
INT_PTR RunPageModally(const char* templateName, DLGPROC procedure, HWND owner);

// What a page procedure calls instead of EndDialog, for its page made either way.
void EndPage(HWND page, INT_PTR result);

// Destroys a prepared page that was never run (setup ends).
void DiscardPreparedPage();
