// Where each text of the string tables appears and how it is made: the control of the dialog
// template that shows it (in dialog units of that template, as setup/setup.rc and
// remover/remover.rc lay them out), and the arguments the program fills in. This is the one
// list of the texts the programs show: a new name the programs read goes in here with its
// place, and the guide's table of rooms follows it.
#pragma once

enum TextProgram { FOR_SETUP, FOR_REMOVER };

// How the control lays a text out.
enum TextLayout {
    SHOWN_ELSEWHERE,   // a caption, a message box: the system makes room
    WRAPPED_LEFT,      // a static text broken into lines at blanks
    WRAPPED_CENTRED,   // the same, each line centred
    ONE_LINE,          // a static text on one line (what goes past its end is not drawn)
    BUTTON_LABEL,      // a push button's label: one line inside the button's edge
};

// The arguments a text is formatted with, null for a text shown as it is written. setup's
// formatter fills in its arguments in order ("d" a number, "r" a drive root) and leaves every
// other sequence as written; the remover's gives its first "%s" the game's name ("n"), or
// nothing to a text formatted without one ("N"), and every later "%s" nothing. Both turn
// "%%" into "%".
struct TextUse {
    TextProgram program;
    const char* name;
    const char* arguments;   // e.g. "ddr"
    TextLayout layout;
    const char* dialog;      // the template, for the guide and the messages
    int width, height;       // the control's size in dialog units
    bool setupFont;          // drawn in szFontName/szFontHeight (else the template's font)
    const char* together;    // texts measured together with this one (setup's requirement
                             // lines share one control), or null
};

extern const TextUse g_textUses[];
extern const int g_textUseCount;

// The use of a name in a program's table, or null for a name that is no text (a number, a
// file name, a setting) or that the program does not read.
const TextUse* FindTextUse(TextProgram program, const char* name);
