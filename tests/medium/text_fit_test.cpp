// The medium tool's measure of a text against the real dialogs: each case is a text the tool's
// own tests (medium_test.cpp) say does or does not fit, with the figures its warnings give, laid
// out here by setup's and the remover's own dialog templates (loaded from the built programs)
// in the font each control is drawn in. The dialog units must come to the pixels the tool
// counts with, and the text to the tool's lines or width.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>
#include <windows.h>
#include <string>
#include "remover_ids.h"
#include "setup_ids.h"
#include "test_util.h"

namespace {

INT_PTR CALLBACK Quiet(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// A dialog of a built program, created from its template without running the program.
HWND OpenTemplate(const char* program, const char* name)
{
    static HMODULE setup = LoadLibraryExA(testutil::BuildPath("setup/setup.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    static HMODULE remover = LoadLibraryExA(testutil::BuildPath("remover/remover.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HMODULE module = std::string(program) == "setup" ? setup : remover;
    REQUIRE(module);
    HRSRC found = FindResourceA(module, name, (LPCSTR)RT_DIALOG);
    REQUIRE_MESSAGE(found, name);
    const DLGTEMPLATE* dialog = (const DLGTEMPLATE*)LockResource(LoadResource(module, found));
    HWND window = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), dialog, nullptr, Quiet, 0);
    REQUIRE(window);
    return window;
}

struct Case {
    const char* what;
    const char* program;
    const char* dialog;
    int control;
    bool setupFont;         // setup's szFontName/szFontHeight (MS Sans Serif, 13), else the template's
    int width, height;      // the control's size in pixels as the tool counts (dialog units x 1.5 and
                            // x 1.625, rounded)
    const char* text;
    int lines;              // the tool's lines for a static text, 0 for a one-line label
    int pixels;             // the tool's width for a one-line label
};

const Case cases[] = {
    {"the demo's old files-in-use line: two lines where one shows", "remover", "RESTART", IDC_RESTART_OPTIONS, false, 384, 16,
     "Close the programs that use them and choose Cancel, or choose one of these ways to go on:", 2, 0},
    {"the demo's files-in-use line now: one line", "remover", "RESTART", IDC_RESTART_OPTIONS, false, 384, 16,
     "Close those programs and choose Cancel, or choose one of these ways to go on:", 1, 0},
    {"a two-line closing text on the Exit page", "setup", "EXITSETUP_DLG", IDC_MESSAGE_TEXT, true, 300, 16,
     "Starfall Harbor has not been installed. Please run Setup again when you are ready.", 2, 0},
    {"the new game folder's welcome text", "setup", "WELCOME_DLG", IDC_MESSAGE_TEXT, true, 414, 143,
     "Welcome to the Setup program of Glimmerdeep Mines.\r\n\r\nSetup will install Glimmerdeep Mines on your computer. "
     "Please close all other programs before you go on.\r\n\r\nChoose OK to continue, or Cancel to quit Setup.",
     6, 0},
    {"the text below the list of what was left, too long by a word", "remover", "ERRORS", IDC_ERRORS_TEXT2, false, 323, 13,
     "You can delete them yourself with the Windows Explorer, or leave them.", 2, 0},
    {"a button label wider than its button", "setup", "DXVER_DLG", IDC_FIRST_BUTTON, true, 75, 23, "Continue with it anyway", 0, 111},
    {"the progress line with the game's name", "remover", "PROGRESS", IDC_PROGRESS_TEXT, false, 258, 16,
     "Removing Starfall Harbor and all of its saved games from your computer...", 0, 345},
};

}  // namespace

TEST_CASE("texts are laid out in the real dialogs as the medium tool measures them")
{
    HFONT setupFont = CreateFontA(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    REQUIRE(setupFont);
    for (const Case& c : cases) {
        std::string what = c.what;
        CAPTURE(what);
        HWND dialog = OpenTemplate(c.program, c.dialog);
        HWND control = GetDlgItem(dialog, c.control);
        REQUIRE(control);
        if (c.setupFont) SendMessageA(control, WM_SETFONT, (WPARAM)setupFont, FALSE);
        RECT room;
        GetClientRect(control, &room);
        CHECK(room.right == c.width);
        CHECK(room.bottom == c.height);
        HDC dc = GetDC(control);
        HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(control, WM_GETFONT, 0, 0));
        TEXTMETRICA metrics;
        GetTextMetricsA(dc, &metrics);
        CHECK(metrics.tmHeight == 13);
        if (c.lines) {
            RECT laid = room;
            UINT centred = (GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK) == SS_CENTER ? DT_CENTER : DT_LEFT;
            int height = DrawTextA(dc, c.text, -1, &laid, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | centred);
            CHECK(height / metrics.tmHeight == c.lines);
            CHECK((height <= room.bottom) == (c.lines * 13 <= c.height));
        } else {
            SIZE size;
            GetTextExtentPoint32A(dc, c.text, lstrlenA(c.text), &size);
            CHECK(size.cx == c.pixels);
        }
        SelectObject(dc, old);
        ReleaseDC(control, dc);
        DestroyWindow(dialog);
    }
    DeleteObject(setupFont);
}
