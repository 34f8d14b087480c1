// A text as the program shows it: formatted the way setup's table formatter fills it in, and
// laid out in a static control the way the system draws it (broken into lines at blanks, a
// word wider than the line broken where it reaches the edge, "&" marking a mnemonic).
#pragma once
#include <string>
#include <vector>
#include "dialog_font.h"

// The text made from a table text with the given arguments (as TextUse holds them: "d" a
// number, here of four digits, "r" a drive root, "s" or "n" the name, "N" no name; null for a
// text that is not formatted). Every '%' sequence that the program does not fill in as its
// writer may have meant is added to *unfilled ("%d", "%x", a second "%s" of the remover's).
std::string FormatLikeTheProgram(const std::string& format, const char* arguments, const std::string& name,
                                 std::vector<std::string>* unfilled);

// The text as drawn: "&&" gives "&", a single "&" marks the next character and takes no room.
std::string WithoutMnemonics(const std::string& text);

// The width in pixels of one line of text (tabs every eight average widths).
int LineWidth(const FontFace& face, const std::string& line);

// The lines a static text of that width in pixels breaks into ("\r\n", "\r" and "\n" end a
// line); at least one.
std::vector<std::string> BreakIntoLines(const FontFace& face, const std::string& text, int width);
